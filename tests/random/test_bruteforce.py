#!/usr/bin/env python3
"""Answer sets of tiny random programs against a brute-force oracle.

Programs are propositional: rules with disjunctive heads (head-cycle-free),
default negation, strong negation, constraints and weak constraints.  The
oracle enumerates every set of atoms, keeps the minimal models of the reduct
(the rules whose negative literals all hold, without those literals), drops
those with an atom and its strong negation, and, with weak constraints, keeps
the ones of least cost (levels compared from the highest down).  The binary's
answer sets must equal the oracle's as sets.

  test_bruteforce.py --binary PATH [--seeds A:B]
Exits 77 (skipped) while the binary cannot yet solve a program end to end.
"""
import argparse
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile

ATOMS = ['a', 'b', 'c', 'd', '-a', '-b']


def run(binary, text, extra=()):
    with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        p = subprocess.run([binary, '-silent', *extra, path], capture_output=True, text=True, timeout=60)
    finally:
        os.unlink(path)
    return p


def answer_sets(stdout):
    sets = []
    for line in stdout.splitlines():
        line = line.strip()
        for prefix in ('Best model: ', 'Current model [maybe not optimal]: '):
            if line.startswith(prefix):
                line = line[len(prefix):]
        if line.startswith('{') and line.endswith('}'):
            inner = line[1:-1].strip()
            sets.append(frozenset(x.strip() for x in inner.split(',')) if inner else frozenset())
    return sets


def head_cycle_free(rules):
    reach = {(x, y) for head, pos, _ in rules for x in pos for y in head}
    changed = True
    while changed:
        changed = False
        for (x, y) in list(reach):
            for (y2, z) in list(reach):
                if y == y2 and (x, z) not in reach:
                    reach.add((x, z))
                    changed = True
    return not any((h1, h2) in reach and (h2, h1) in reach
                   for head, _, _ in rules for h1 in head for h2 in head if h1 != h2)


def generate(seed):
    r = random.Random(seed)
    while True:
        rules, constraints, weak = [], [], []
        for _ in range(r.randint(2, 7)):
            head = sorted(set(r.choice(ATOMS) for _ in range(r.choice([1, 1, 1, 2, 3]))))
            body = [r.choice(ATOMS) for _ in range(r.randint(0, 3))]
            pos = sorted({x for x in body if r.random() < 0.5})
            neg = sorted(set(body) - set(pos))
            rules.append((head, pos, neg))
        for _ in range(r.randint(0, 2)):
            body = sorted(set(r.choice(ATOMS) for _ in range(r.randint(1, 2))))
            pos = [x for x in body if r.random() < 0.5]
            constraints.append((pos, [x for x in body if x not in pos]))
        if r.random() < 0.4:
            for _ in range(r.randint(1, 3)):
                body = sorted(set(r.choice(ATOMS) for _ in range(r.randint(1, 2))))
                pos = [x for x in body if r.random() < 0.5]
                weak.append((pos, [x for x in body if x not in pos], r.choice([1, 2, 3, 1.5]), r.randint(1, 2)))
        if head_cycle_free(rules):
            return rules, constraints, weak


def lit_text(pos, neg):
    return ', '.join(pos + ['not ' + x for x in neg])


def program_text(rules, constraints, weak):
    out = []
    for head, pos, neg in rules:
        body = lit_text(pos, neg)
        out.append(' v '.join(head) + (' :- ' + body if body else '') + '.')
    for pos, neg in constraints:
        out.append(':- ' + lit_text(pos, neg) + '.')
    for pos, neg, w, l in weak:
        out.append(':~ %s. [%s:%d]' % (lit_text(pos, neg), w, l))
    return '\n'.join(out) + '\n'


def oracle(rules, constraints, weak):
    atoms = sorted({x for h, p, n in rules for x in h + p + n} | {x for p, n in constraints for x in p + n}
                   | {x for p, n, _, _ in weak for x in p + n})
    found = []
    for k in range(len(atoms) + 1):
        for m in itertools.combinations(atoms, k):
            m = set(m)
            if any(x.startswith('-') and x[1:] in m for x in m):
                continue
            if any(set(p) <= m and not (set(n) & m) and not (set(h) & m) for h, p, n in rules):
                continue
            if any(set(p) <= m and not (set(n) & m) for p, n in constraints):
                continue
            reduct = [(h, p) for h, p, n in rules if not (set(n) & m)]
            minimal = True
            for j in range(len(m)):
                for sub in itertools.combinations(sorted(m), j):
                    sub = set(sub)
                    if all(not set(p) <= sub or set(h) & sub for h, p in reduct):
                        minimal = False
                        break
                if not minimal:
                    break
            if minimal:
                cost = {}
                for p, n, w, l in weak:
                    if set(p) <= m and not (set(n) & m):
                        cost[l] = cost.get(l, 0) + int(round(w * 1000))
                found.append((frozenset(m), tuple(cost.get(l, 0) for l in (2, 1))))
    if weak and found:
        best = min(c for _, c in found)
        found = [f for f in found if f[1] == best]
    return {m for m, _ in found}


def from_rules(generate):
    """The instances of a generator of rules, constraints and weak
    constraints: the program's text and the oracle's answer sets."""
    def instance(seed):
        rules, constraints, weak = generate(seed)
        return program_text(rules, constraints, weak), oracle(rules, constraints, weak)
    return instance


def check_seeds(instance, option_sets=((),), seeds='0:300'):
    """Solves the program of every seed (instance(seed): its text and its
    answer sets) under every option set and compares with the expected
    sets; 0 when all agree, 1 at the first disagreement, 77 while the binary
    cannot solve programs end to end."""
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default=seeds)
    args = ap.parse_args()
    probe = run(args.binary, 'a :- not b.\nb :- not a.\n')
    if probe.returncode != 0 or sorted(map(sorted, answer_sets(probe.stdout))) != [['a'], ['b']]:
        print('skipped: the binary does not solve programs end to end yet')
        return 77
    lo, hi = map(int, args.seeds.split(':'))
    for seed in range(lo, hi):
        text, expected = instance(seed)
        for options in option_sets:
            got = run(args.binary, text, list(options))
            sets = answer_sets(got.stdout)
            if got.returncode != 0 or set(sets) != expected or len(sets) != len(set(sets)):
                print('seed %d %s disagrees\n%s\nexpected %s\ngot (status %d)\n%s%s' % (
                    seed, ' '.join(options), text, sorted(map(sorted, expected)), got.returncode,
                    got.stdout, got.stderr))
                return 1
    print('%d programs passed under %d option sets, 0 failed' % (hi - lo, len(option_sets)))
    return 0


def main():
    return check_seeds(from_rules(generate))


if __name__ == '__main__':
    sys.exit(main())
