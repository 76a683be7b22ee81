#!/usr/bin/env python3
"""Brave and cautious queries with and without the Magic Sets rewriting.

Random programs over a few EDB and IDB predicates, with recursion, default
and strong negation, disjunction, constraints, built-ins and function terms,
get a random query, ground ("p(1)", "not q(2)", "t") or not ("r(1,X)",
"p(X), not q(X)", "r(X,Y), X < Y").  Every query is asked under "-brave" and
"-cautious" with the rewriting off ("-ODMS-") and under three, in turn, of
"-ODMS", "-OMS", "-OODMS", "-ODMS+", no option, and "-OODMS -ORp- -OS": the
verdicts, the answers (as sets) and the exit status must be those of the run
without the rewriting, whether the rewriting applies or not.  Where the finite-domain
check refuses the program but passes the rewritten one, the answers must be
those of the program grounded without the check (when that ends within a few
seconds).  "--print-magic" is run for every fourth program: it must end as
a printed program does (status 1), or as a run decided before the rewriting
(status 0); the earlier variant, which has no "--print-magic", skips this.
The default seed range is sized for the checked build; a wider one
(--seeds 0:2000) is the thorough run.

  test_magic_sets.py --binary PATH [--seeds A:B] [--verbose]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

EDB = {'e': 2, 'd': 1, 'g': 1}
IDB = {'p': 1, 'q': 1, 'r': 2, 's': 2, 't': 0, 'u': 0, '-w': 1}
CONSTANTS = ['1', '2', '3', '4']
VARIABLES = ['X', 'Y', 'Z']
OPTION_SETS = [['-ODMS'], ['-OMS'], ['-OODMS'], ['-ODMS+'], [], ['-OODMS', '-ORp-', '-OS']]
GROUND_QUERIES = ['p(1)', 'p(3)', 'not q(2)', 'r(1,3)', 's(2,2)', 't', 'not u', 'p(1), r(1,2)', 'q(1), not p(2)',
                  'p(f(1))', 'not -w(2)']
OPEN_QUERIES = ['p(X)', 'q(X)', 'r(1,X)', 'r(X,2)', 's(X,Y)', 'r(X,Y), X < Y', 'p(X), not q(X)',
                'r(X,X)', 'e(X,Y), r(Y,X)', 'd(X), s(X,Y)', 's(1,X), p(X)', 'r(f(X),Y)', '-w(X)']


def atom(rng, pred, arity, variables, constant_rate=0.2, function_rate=0.0):
    if arity == 0:
        return pred
    args = []
    for _ in range(arity):
        arg = rng.choice(CONSTANTS) if rng.random() < constant_rate else rng.choice(variables)
        if rng.random() < function_rate:
            arg = 'f(%s)' % arg
        args.append(arg)
    return '%s(%s)' % (pred, ','.join(args))


def variables_of(text):
    import re
    return set(re.findall(r'\b[A-Z]\w*', text))


def make_rule(rng, negation, disjunction, builtins, functions):
    """A safe rule: every variable occurs in a positive ordinary body atom."""
    while True:
        positive = []
        for _ in range(rng.randint(1, 3)):
            if rng.random() < 0.5:
                pred = rng.choice(sorted(EDB))
                positive.append(atom(rng, pred, EDB[pred], VARIABLES))
            else:
                pred = rng.choice(sorted(IDB))
                positive.append(atom(rng, pred, IDB[pred], VARIABLES, function_rate=functions))
        bound = set().union(*(variables_of(a) for a in positive))
        if not bound:
            bound_list = []
        else:
            bound_list = sorted(bound)
        negative = []
        if negation and bound_list and rng.random() < 0.5:
            pred = rng.choice(sorted(IDB) + sorted(EDB))
            arity = IDB.get(pred, EDB.get(pred))
            negative.append(atom(rng, pred, arity, bound_list))
        extra = []
        if builtins and len(bound_list) >= 1 and rng.random() < 0.35:
            x = rng.choice(bound_list)
            kind = rng.choice(['<', '!=', 'succ', 'plus', '=', 'sum', 'product'])
            if kind in ('<', '!=', '='):
                other = rng.choice(bound_list + CONSTANTS)
                extra.append('%s %s %s' % (x, kind, other))
            elif kind in ('sum', 'product'):
                # "+" or "*" over variables the atoms bind, or computing a new
                # one: which of its terms a body order binds first varies.
                operator = '+' if kind == 'sum' else '*'
                terms = [rng.choice(bound_list + CONSTANTS[:2]) for _ in range(2)]
                result = 'W' if rng.random() < 0.5 else rng.choice(bound_list)
                extra.append('%s = %s %s %s' % (result, terms[0], operator, terms[1]))
                if result == 'W':
                    bound_list = bound_list + ['W']
            else:
                # An arithmetic output variable; heads may use it.
                out = 'W'
                extra.append('#succ(%s,%s)' % (x, out) if kind == 'succ' else '%s = %s + 1' % (out, x))
                bound_list = bound_list + [out]
        heads = []
        for _ in range(rng.choice([1, 1, 1, 2]) if disjunction else 1):
            pred = rng.choice(sorted(IDB))
            heads.append(atom(rng, pred, IDB[pred], bound_list or ['1'], 0.15 if bound_list else 1.0,
                              functions))
        if not bound_list and any(variables_of(h) for h in heads):
            continue
        body = positive + extra + ['not ' + n for n in negative]
        return ' v '.join(dict.fromkeys(heads)) + ' :- ' + ', '.join(body) + '.'


def generate(seed):
    rng = random.Random(seed)
    negation = rng.random() < 0.5
    disjunction = rng.random() < 0.4
    builtins = rng.random() < 0.5
    # Function terms in heads can grow without end: the finite-domain check
    # then refuses the program, with and without the rewriting alike.
    functions = 0.1 if rng.random() < 0.2 else 0.0
    lines = []
    for pred, arity in EDB.items():
        for _ in range(rng.randint(1, 5)):
            lines.append('%s(%s).' % (pred, ','.join(rng.choice(CONSTANTS) for _ in range(arity))))
    for _ in range(rng.randint(1, 4)):
        pred = rng.choice(sorted(IDB))
        args = ','.join(rng.choice(CONSTANTS) for _ in range(IDB[pred]))
        lines.append('%s(%s).' % (pred, args) if args else pred + '.')
    for _ in range(rng.randint(2, 8)):
        lines.append(make_rule(rng, negation, disjunction, builtins, functions))
    if rng.random() < 0.15:
        pred = rng.choice(sorted(IDB))
        lines.append(':- %s.' % atom(rng, pred, IDB[pred], CONSTANTS, 1.0))
    if builtins:
        lines.append('#maxint = 6.')
    query = rng.choice(GROUND_QUERIES if rng.random() < 0.45 else OPEN_QUERIES)
    lines.append(query + '?')
    return '\n'.join(lines) + '\n'


def run(binary, path, options, timeout=60):
    p = subprocess.run([binary, '-silent'] + options + [path], capture_output=True, text=True, timeout=timeout)
    lines = [l.strip() for l in p.stdout.splitlines() if l.strip()]
    # Answers of a non-ground query may come in another order.
    return p.returncode, sorted(lines), p.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:40')
    ap.add_argument('--verbose', action='store_true')
    args = ap.parse_args()
    lo, hi = map(int, args.seeds.split(':'))
    applied = 0
    # The earlier variant has no "--print-magic".
    usage = subprocess.run([args.binary, '-help'], capture_output=True, text=True).stdout
    print_magic = '--print-magic' in usage
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'prog.dl')
        for seed in range(lo, hi):
            text = generate(seed)
            # Three of the option sets per program, in turn, keep the run
            # short enough for the checked build.
            option_sets = [OPTION_SETS[(seed + k) % len(OPTION_SETS)] for k in range(0, len(OPTION_SETS), 2)]
            with open(path, 'w') as f:
                f.write(text)
            for mode in ('-brave', '-cautious'):
                status, answers, stderr = run(args.binary, path, [mode, '-ODMS-'])
                refused = status == 1 and 'Termination is not guaranteed' in stderr
                if refused:
                    # The rewritten program may pass the check where the
                    # program does not; its answers are then compared with
                    # the program grounded without the check, when that ends.
                    try:
                        unchecked = run(args.binary, path, [mode, '-ODMS-', '-nofinitecheck'], timeout=5)
                    except subprocess.TimeoutExpired:
                        unchecked = None
                for options in option_sets:
                    got_status, got, stderr = run(args.binary, path, [mode] + options)
                    if refused and got_status == 0 and (unchecked is None or unchecked[:2] == (0, got)):
                        continue
                    if (got_status, got) != (status, answers):
                        print('seed %d %s %s disagrees\n%s\nwithout: %s\nwith (status %d): %s\n%s' % (
                            seed, mode, ' '.join(options), text, answers, got_status, got, stderr))
                        return 1
                if mode != '-brave' or seed % 4 != 0 or not print_magic:
                    continue
                printed = subprocess.run([args.binary, '-silent', mode, '-OMS', '--print-magic', path],
                                         capture_output=True, text=True, timeout=60)
                # Status 0 when basic rewriting already decided the query.
                if printed.returncode not in (0, 1):
                    print('seed %d %s --print-magic: status %d\n%s\n%s' % (
                        seed, mode, printed.returncode, text, printed.stderr))
                    return 1
                if 'magic_' in printed.stdout:
                    applied += 1
                if args.verbose:
                    print(seed, mode, printed.stdout)
    if print_magic:
        print('%d programs passed (the rewriting applied to %d of them), 0 failed' % (hi - lo, applied))
    else:
        print('%d programs passed, 0 failed' % (hi - lo))
    return 0


if __name__ == '__main__':
    sys.exit(main())
