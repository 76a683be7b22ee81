#!/usr/bin/env python3
"""Inputs whose size once cost exponential time or quadratic memory.

Each program below took far longer than its time cap, or far more memory
than its address-space limit, before the fault was mended; each must now
end with status 0 well within both.  The caps are generous so that a loaded
machine does not make the test flaky; a regression to the old behaviour
misses them by orders of magnitude.

- A tower of 30 diamonds of objects: the precedence facts followed every
  path through the parent lists (2^30), and so did the search for the
  objects whose atoms a descendant overrides.
- One rule with 100,000 variables: a table per body literal as wide as the
  rule's variables (quadratic memory, 4.4 GB and more), and literals
  compared with every earlier one and classified at every step of the body
  ordering (quadratic time).
- Weak constraints at levels 1, 3 and 100,000 over 400 choices: every cost
  the search copied or compared held a sum for each of the 100,000 levels
  (over 15 minutes; 100 choices took 11 s and 112 MB).  The cost line still
  prints every level.  Beside it, the same program at level 60,000 under a
  "-costbound=" list that reaches that level (the longest list one argument
  holds): the bound, kept for the levels in use, admits exactly the best
  model.
- Ten pigeons into nine holes under "-n=1": no answer set, proved with
  about 700,000 choices on at most 7 levels, most of them after the search
  has stopped keeping the reasons of its conflicts.  The sets of levels that
  failed lookaheads proved were kept for every choice (about 20 bytes each),
  and the search outgrew 20 MB long before its end; what a level keeps now
  goes when the level is left, and the search needs about 10 MB (the
  dynamically linked binary's libraries included).
- "#int" over 0 to 10,000,000, of which a comparison keeps three values,
  and a sum over the same range, of which it keeps two: every value walked
  through stayed interned in the integer table (226 MB and more); they now
  go back once rejected, and the run needs a few megabytes.

  test_input_sizes.py --binary PATH [--static-binary PATH]
Sanitizer builds cannot run under an address-space limit and run much
slower; CMake registers this test for the unchecked build only.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time


def diamonds(levels, overriding):
    lines = ['o0 { q(1) :- p. p. }' if overriding else 'o0 { p(0). }']
    for i in range(1, levels + 1):
        lines.append('a%d : o%d { }' % (i, i - 1))
        lines.append('b%d : o%d { }' % (i, i - 1))
        lines.append('o%d : a%d, b%d { s(%d). }' % (i, i, i, i))
    if overriding:
        lines.append('leaf : o%d { -q(1) :- p. }' % levels)
    return '\n'.join(lines) + '\n'


def wide_rule(variables):
    return 'e(1).\nq :- ' + ', '.join('e(X%d)' % i for i in range(variables)) + '.\n'


# a(X) costs 1 at the top level, so the best model has every b(X) of the
# 400: 0.5 each at level 1, and 2 each at level 3 for the first 50.  The
# cost line alone shows that: 0 at the top level, 200 at level 1.
def weak_levels(top):
    return ('p(1..400).\na(X) v b(X) :- p(X).\n:~ a(X). [1:%d]\n:~ b(X), X <= 50. [2:3]\n'
            ':~ b(X). [0.5:1]\n' % top)


def cost_line(top):
    sums = {1: '200', 3: '100'}
    return 'Cost ([Weight:Level]): <%s>' % ','.join('[%s:%d]' % (sums.get(l, '0'), l) for l in range(1, top + 1))


class Starts(str):
    """An expected line of which only the beginning is given."""


def best_model(prefix):
    return Starts(prefix + '{p(1), p(2), p(3)')


BOUND = ['200', '0', '100'] + ['0'] * (60000 - 3)

PIGEONS = ('pigeon(1..10). hole(1..9).\n'
           'in(P,H) v out(P,H) :- pigeon(P), hole(H).\n'
           'placed(P) :- in(P,H).\n'
           ':- pigeon(P), not placed(P).\n'
           ':- in(P,H), in(Q,H), P < Q.\n'
           ':- in(P,H), in(P,K), H < K.\n')

INT_WALK = ('#maxint=10000000.\n'
            'p(X) :- #int(X), X < 3.\n'
            'q(Y) :- #int(X), Y = X + 1, Y < 3.\n')

# (name, options, program, the lines of the output, seconds, megabytes); a
# str is a whole line, a Starts its beginning.  The earlier variant refuses
# a rule with more than 60 variables once it has read it.
CASES = [
    ('diamonds', [], diamonds(30, False), [Starts('{p(0), s(1), s(2), s(3)')], 60, 512),
    ('overriding diamonds', [], diamonds(30, True), [Starts('{p, s(1), s(2), s(3)')], 60, 512),
    ('100000 variables', [], wide_rule(100000), [Starts('{e(1), q}')], 120, 1024),
    ('weak levels 1, 3 and 100000', [], weak_levels(100000),
     [best_model('Best model: '), cost_line(100000)], 60, 256),
    ('costbound to level 60000', ['-costbound=' + ','.join(BOUND)], weak_levels(60000),
     [best_model(''), cost_line(60000)], 60, 256),
    ('10 pigeons into 9 holes', ['-n=1'], PIGEONS, [], 300, 20),
    ('#int over 10000000 values', [], INT_WALK, ['{p(0), p(1), p(2), q(1), q(2)}'], 60, 60),
]
REFUSED_BY_EARLIER = {'100000 variables': 'Rule contains too many variables.'}


def matches(stdout, expected):
    lines = stdout.split('\n')
    if len(lines) <= len(expected) or any(line for line in lines[len(expected):]):
        return False
    for line, want in zip(lines, expected):
        if isinstance(want, Starts):
            if not line.startswith(want):
                return False
        elif line != want:
            return False
    return True


def limited(megabytes):
    def apply():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-sizes-') as workdir:
        for name, options, text, expected, seconds, megabytes in CASES:
            path = os.path.join(workdir, name.replace(' ', '_') + '.lp')
            with open(path, 'w') as f:
                f.write(text)
            for binary in binaries:
                refusal = REFUSED_BY_EARLIER.get(name) if binary == args.static_binary else None
                start = time.monotonic()
                try:
                    run = subprocess.run([binary, '-silent'] + options + [path], capture_output=True, text=True,
                                         timeout=seconds, preexec_fn=limited(megabytes))
                    if refusal:
                        ok = run.returncode == 1 and refusal in run.stderr
                    else:
                        ok = run.returncode == 0 and matches(run.stdout, expected) and run.stderr == ''
                    outcome = 'status %d' % run.returncode
                except subprocess.TimeoutExpired:
                    run, ok, outcome = None, False, 'not done'
                print('%s %s: %s after %.1f s (limits %d s, %d MB)%s' % (
                    os.path.basename(binary), name, outcome, time.monotonic() - start, seconds, megabytes,
                    '' if ok else ' FAILED'))
                if not ok and run is not None:
                    print('stdout: %r\nstderr: %r' % (run.stdout[:300], run.stderr[-1000:]))
                if not ok:
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
