#!/usr/bin/env python3
"""Answer sets of tiny random programs with head cycles against brute force.

The programs are those of test_bruteforce.py (disjunction, default and strong
negation, constraints, weak constraints), but every one of them has a head
cycle: two atoms of one disjunctive head that depend positively on each
other, so that candidate models must be proved minimal.  Each program is
solved with every minimality-check method ("-OMm=0", 1, 5, 9); the answer sets
must equal the oracle's every time.

  test_bruteforce_head_cycles.py --binary PATH [--seeds A:B]
Exits 77 (skipped) while the binary cannot yet solve a program end to end.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_bruteforce import ATOMS, check_seeds, from_rules, head_cycle_free  # noqa: E402

METHODS = ['-OMm=0', '-OMm=1', '-OMm=5', '-OMm=9']


def generate(seed):
    r = random.Random(seed)
    while True:
        rules, constraints, weak = [], [], []
        # A disjunction over two or three atoms and rules that link them
        # positively, in one or both directions, with optional extra body.
        cycle = r.sample(ATOMS, r.choice([2, 2, 3]))
        rules.append((sorted(cycle), [], [x for x in [r.choice(ATOMS)] if r.random() < 0.3 and x not in cycle]))
        for x, y in zip(cycle, cycle[1:] + cycle[:1]):
            if r.random() < 0.9:
                extra = [r.choice(ATOMS)] if r.random() < 0.3 else []
                rules.append(([y], sorted({x} | set(extra) - {y}), []))
        for _ in range(r.randint(1, 4)):
            head = sorted(set(r.choice(ATOMS) for _ in range(r.choice([1, 1, 2, 3]))))
            body = [r.choice(ATOMS) for _ in range(r.randint(0, 2))]
            pos = sorted({x for x in body if r.random() < 0.7})
            neg = sorted(set(body) - set(pos))
            rules.append((head, pos, neg))
        r.shuffle(rules)
        for _ in range(r.choice([0, 0, 1])):
            body = sorted(set(r.choice(ATOMS) for _ in range(r.randint(1, 2))))
            pos = [x for x in body if r.random() < 0.5]
            constraints.append((pos, [x for x in body if x not in pos]))
        if r.random() < 0.25:
            for _ in range(r.randint(1, 3)):
                body = sorted(set(r.choice(ATOMS) for _ in range(r.randint(1, 2))))
                pos = [x for x in body if r.random() < 0.5]
                weak.append((pos, [x for x in body if x not in pos], r.choice([1, 2, 3]), r.randint(1, 2)))
        if not head_cycle_free(rules):
            return rules, constraints, weak


def main():
    return check_seeds(from_rules(generate), [[method] for method in METHODS])


if __name__ == '__main__':
    sys.exit(main())
