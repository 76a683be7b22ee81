#!/usr/bin/env python3
"""Ground brave and cautious queries of tiny random programs against brute force.

The programs are those of test_bruteforce.py, most of them with weak
constraints.  A ground query of one or two literals is bravely true when it
holds in some optimal answer set and cautiously true when it holds in every
one (so also when there is none); the oracle decides it over the optimal
answer sets it enumerates.  Each program is asked under both modes, with
one of: no option, "-wctrace" (which reports models before the optimum is
known, and must not let them decide) and "-n=2"; exactly one verdict line
must come out.

  test_bruteforce_queries.py --binary PATH [--seeds A:B]
Exits 77 (skipped) while the binary cannot yet solve a program end to end.
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_bruteforce import ATOMS, answer_sets, generate, oracle, program_text, run  # noqa: E402

OPTION_SETS = [(), ('-wctrace',), ('-n=2',)]


def pick_query(seed):
    r = random.Random(seed * 31 + 7)
    literals = []
    for atom in r.sample(ATOMS, r.choice([1, 1, 2])):
        literals.append(('not ' if r.random() < 0.3 else '') + atom)
    # Positive literals first, as the query is printed.
    return sorted(literals, key=lambda lit: lit.startswith('not '))


def holds(literals, model):
    return all((lit[4:] not in model) if lit.startswith('not ') else (lit in model) for lit in literals)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:150')
    args = ap.parse_args()
    probe = run(args.binary, 'a :- not b.\nb :- not a.\n')
    if probe.returncode != 0 or sorted(map(sorted, answer_sets(probe.stdout))) != [['a'], ['b']]:
        print('skipped: the binary does not solve programs end to end yet')
        return 77
    lo, hi = map(int, args.seeds.split(':'))
    for seed in range(lo, hi):
        rules, constraints, weak = generate(seed)
        if not weak and seed % 4 != 0:
            # Mostly programs with weak constraints; some without, where the
            # query is decided through constraints.
            r = random.Random(seed)
            weak = [([r.choice(ATOMS)], [], r.choice([1, 2, 2.5]), r.randint(1, 2)) for _ in range(2)]
        literals = pick_query(seed)
        query = ', '.join(literals)
        text = program_text(rules, constraints, weak) + query + '?\n'
        optimal = oracle(rules, constraints, weak)
        expected = {
            'brave': '%s is bravely %s.' % (query, 'true' if any(holds(literals, m) for m in optimal) else 'false'),
            'cautious': '%s is cautiously %s.' % (query, 'true' if all(holds(literals, m) for m in optimal)
                                                  else 'false'),
        }
        options = OPTION_SETS[seed % len(OPTION_SETS)]
        for mode in ('brave', 'cautious'):
            got = run(args.binary, text, ['-' + mode, *options])
            lines = [l for l in got.stdout.splitlines() if l.strip()]
            if got.returncode != 0 or lines != [expected[mode]]:
                print('seed %d -%s %s disagrees\n%s\nexpected %s\noptimal answer sets %s\n'
                      'got (status %d)\n%s%s' % (seed, mode, ' '.join(options), text, expected[mode],
                                                 sorted(map(sorted, optimal)), got.returncode, got.stdout,
                                                 got.stderr))
                return 1
    print('%d programs passed, brave and cautious, 0 failed' % (hi - lo))
    return 0


if __name__ == '__main__':
    sys.exit(main())
