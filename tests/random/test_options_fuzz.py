#!/usr/bin/env python3
"""Random option lists: every run ends with a specified message and status.

Each seed draws a command line from every option the system knows, with
values at and beyond their edges (empty, negative, 2^31, 2^32, 2^64, text,
trailing text), list values with bad pieces, now and then an unknown option,
and one or two small programs (disjunction, weak constraints on two levels,
ground and non-ground queries, aggregates, a head cycle).  The run must end
within its time, with a status the system specifies, and without a signal
or a sanitizer report; status 255 exactly when an option is unknown or no
input is given; and, unless statistics or a front-end were asked for, every
line on standard error must be one of the system's messages.

  test_options_fuzz.py --binary PATH [--seeds A:B]
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

SWITCHES = [
    '-det', '-wf', '--well-founded', '-instantiate', '-finitecheck', '-nofinitecheck', '-facts', '-nofacts',
    '-satlike', '-wctrace', '--witness', '-silent', '-v', '--depgraph', '--negpts', '--pospts', '--complpt',
    '--nocomplpt', '--canchoosecomplpt', '--cannotchoosecomplpt', '--GUS', '--noGUS', '-stats', '-stats++',
    '-stats-grounding++', '--print-magic', '--print-edb', '--print-idb', '--print-gidb', '--print-constraints',
    '--print-gconstraints', '--print-wconstraints', '--print-gwconstraints', '--print-interpret', '-O0', '-OMS',
    '-OMS-', '-ODMS', '-ODMS-', '-ODMS+', '-OODMS', '-OODMS-', '-OS', '-OS-', '-OR', '-OR-', '-ORb', '-ORb-',
    '-ORp', '-ORp-', '-ORdr', '-ORdr-', '-OGp', '-OGp-', '-OGo0', '-OGo1', '-OGo2', '-OGs', '-OGs-', '-OH',
    '-OH-', '-OM-', '-OPf-', '-OPf', '-brave', '-FB', '-cautious', '-FC', '-n=all', '-wait', '--',
]
FRONT_ENDS = ['-FD', '-FDmincost', '-FDmin', '-FDsingle', '-FR', '-FRmin', '-FRsingle', '-FPc', '-FP', '-FPopt',
              '-FPsec', '-FS']
NUMBERS = ['-n=', '-N=', '-maxnesting=', '-maxlist=', '--ptcache=', '--combinecomplpt=', '-OMm=', '-planlength=',
           '-planminactions=', '-planmaxactions=', '-plancache=', '-FPcheck=', '-FPsoundcheck=',
           '-FPcompletecheck=']
LISTS = ['-costbound=', '--heuristic=', '--cheuristic=', '--combineheuristic=']
NAMES = ['-filter=', '-pfilter=']
NUMBER_VALUES = ['', '0', '1', '2', '5', '9', '-1', '+3', ' 7', '999999999', '1000000000', '2147483647',
                 '2147483648', '4294967295', '4294967296', '18446744073709551616', 'abc', '1x', '0x10', 'all']
LIST_VALUES = ['0', '1,2', '0,2,4,15,37,7,8,9,10,11', '1000', '2037', '1,,2', '1,', ',', '_', '_,1', '4294967',
               '4294968', '1;2', '-1', '4294967295', '99999999999', '', '12', '100000000', '8', '13,21']
NAME_VALUES = ['p', 'p,q', '', ',', 'p,', '-p', 'a,b,c']
UNKNOWN = ['-x', '--nosuchoption', '-n', '-costbound', '-OGo3', '-', '-FPcheck', '--heuristic']

PROGRAMS = [
    'a v b.\nc :- a.\n',
    'a v b v c.\nd(1) :- a.\nd(2) :- b.\nd(3) :- c.\n:~ not a. [1:1]\n:~ b. [2:2]\nd(2)?\n',
    'p(1). p(2). p(3).\nq(X) v r(X) :- p(X).\n:- q(X), q(Y), X < Y.\nq(X)?\n',
    'v(1,3). v(2,5).\nin(X) v out(X) :- v(X,_).\nok :- #sum{W,I : v(I,W), in(I)} > 4.\n'
    'lo :- #min{W : v(I,W), in(I)} < 4.\n:~ ok. [1:1]\n',
    'a v b.\na :- b.\nb :- a.\nc v d :- a.\n',
    '-a v a.\nb :- not -a.\n:- b, a.\n',
    'n(0..3).\ns(X,Y) :- n(X), n(Y), X < Y, not t(X).\nt(X) v u(X) :- n(X).\n',
]

MESSAGES = [
    r'Argument to \S+<n> must be an integer between -?\d+ and \d+ \(inclusive\) - ignored\.',
    r"Warning: Heuristic specification (is bad: '.*'|terminated by comma\.|contains a bad delimiter: '.')",
    r'Warning: Empty heuristic specification\. Using default heuristic\.',
    r"Warning: costbound specification (is bad: '.*'|terminated by comma\.|contains a bad delimiter: '.')",
    r'Warning: Empty costbound specification\. Using default costbound\.',
    r'\d+: Invalid heuristic comparison index\.',
    r'Length of --heuristic does not match length of --combineheuristic\.',
    r'Option -det is not applicable for front-ends\.',
    r'Option -wf \(--well-founded\) is not applicable for front-ends\.',
    r'Options -costbound and -wctrace are not applicable together\.',
    r'Options -OGo0 and -OGo1 are not applicable if builtins are used\.',
    r'-FP(check|soundcheck|completecheck) Ignored - Implemented checks are 1 and 2\..*',
    r'No query supplied\. Cannot continue\.',
    r'Non-ground queries are only supported with brave and cautious reasoning\.',
    r'Aborting due to parser errors\.',
    r'.*, first used with arity \d+, now seen with arity \d+\.',
    r'(.*: )?line \d+: .*\.',
    r'Warning: The program contains negative literals\.',
    r'The correctness of Magic Sets is only guaranteed for super-coherent programs\.',
    r'Warning: predicates without definitions are simplified by basic rewriting\..*',
    r'Warning: .*',
    r'.* is not available in this build of Ostrel\.',
    r'usage: .* \{FRONTEND\} \{OPTIONS\} \[filename \[filename \[\.\.\.\]\]\]',
    r'',
    r'An internal error occurred \(model check\)\.',
    r'Please report this problem to the Ostrel developers\.',
]
MESSAGE = re.compile('|'.join('(?:%s)' % m for m in MESSAGES))
SANITIZER = re.compile(r'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer')


def draw(r, files):
    args = []
    for _ in range(r.randint(0, 7)):
        kind = r.random()
        if kind < 0.35:
            args.append(r.choice(SWITCHES))
        elif kind < 0.6:
            args.append(r.choice(NUMBERS) + r.choice(NUMBER_VALUES))
        elif kind < 0.8:
            args.append(r.choice(LISTS) + r.choice(LIST_VALUES))
        elif kind < 0.88:
            args.append(r.choice(NAMES) + r.choice(NAME_VALUES))
        elif kind < 0.95:
            args.append(r.choice(FRONT_ENDS))
        else:
            args.append(r.choice(UNKNOWN))
    for path in r.sample(files, r.choice([0, 1, 1, 1, 2])):
        args.insert(r.randint(0, len(args)), path)
    return args


def problems(args, run):
    found = []
    status = run.returncode
    if status < 0:
        return ['ended by signal %d' % -status]
    if SANITIZER.search(run.stderr):
        found.append('sanitizer report')
    options = [a for a in args if a.startswith('-')]
    unknown = [a for a in options if a in UNKNOWN]
    first_end = next((a for a in options if a in ('-h', '-help', '-license') or a in UNKNOWN), None)
    has_input = any(not a.startswith('-') for a in args) or '--' in options
    if first_end in UNKNOWN:
        wanted = {255}
    elif not has_input:
        wanted = {0} if '-v' in options else {255}
    else:
        wanted = {0, 1}
        if any(a.startswith('-OMm=') for a in options) and '(model check)' in run.stderr:
            wanted.add(99)
    if status not in wanted:
        found.append('status %d, expected one of %s' % (status, sorted(wanted)))
    if unknown and status != 255:
        found.append('unknown option accepted')
    quiet = not any(a.startswith('-stats') or a in FRONT_ENDS or a.startswith('-FP') or a.startswith('-plan')
                    for a in options)
    if quiet:
        for line in run.stderr.splitlines():
            if not MESSAGE.fullmatch(line):
                found.append('unexpected message %r' % line)
                break
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:250')
    args = ap.parse_args()
    lo, hi = map(int, args.seeds.split(':'))
    with tempfile.TemporaryDirectory(prefix='ostrel-options-') as workdir:
        files = []
        for i, text in enumerate(PROGRAMS):
            files.append(os.path.join(workdir, 'p%d.lp' % i))
            with open(files[-1], 'w') as f:
                f.write(text)
        for seed in range(lo, hi):
            r = random.Random(seed)
            argv = draw(r, files)
            stdin = r.choice(PROGRAMS) if '--' in argv else ''
            try:
                run = subprocess.run([os.path.abspath(args.binary)] + argv, input=stdin, capture_output=True, text=True,
                                     timeout=60, cwd=workdir)
            except subprocess.TimeoutExpired:
                print('seed %d: timed out: %s' % (seed, ' '.join(argv)))
                return 1
            found = problems(argv, run)
            if found:
                print('seed %d: %s\nargs: %s\nstatus %d\nstdout:\n%s\nstderr:\n%s' % (
                    seed, '; '.join(found), ' '.join(repr(a) for a in argv), run.returncode, run.stdout[-3000:],
                    run.stderr[-3000:]))
                return 1
    print('%d option lists passed, 0 failed' % (hi - lo))
    return 0


if __name__ == '__main__':
    sys.exit(main())
