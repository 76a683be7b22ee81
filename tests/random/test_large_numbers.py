#!/usr/bin/env python3
"""Aggregates and weak constraints over numbers near their limits, against
brute force.

Each program picks items with values at the edges of what the language
writes (up to 999999999) and what 32-bit arithmetic holds, so that sums pass
2^31, products pass 2^31 and 2^63, and weight sums pass 2^32:

    v(1,715827883). v(2,715827883). v(3,715827883).
    in(X) v out(X) :- v(X,_).
    ok1 :- #sum{V,I : v(I,V), in(I)} > 5.
    ok2 :- not 46341 <= #times{V,I : v(I,V), in(I)} <= 999999999.
    :~ in(1). [2147483:1]

The oracle tries every choice of in/out with Python's unbounded integers:
#count, #sum and #times of the chosen elements (an empty product is 1),
#min and #max of a non-empty set; over an empty set #min and #max hold no
value, and a rule with such an aggregate, negated or not, does not fire.  The
answer sets, and under weak constraints the optimal ones with the sums of
their cost lines, must be exactly the oracle's.

  test_large_numbers.py --binary PATH [--seeds A:B]
"""
import argparse
import itertools
import os
import random
import subprocess
import sys
import tempfile

VALUES = [0, 1, 2, 3, 7, 46341, 65536, 500000000, 715827883, 999999998, 999999999]
GUARDS = [0, 1, 5, 46340, 46341, 65536, 715827883, 999999998, 999999999]
WEIGHTS = ['1', '2147483', '2147482.5', '1000000', '0.001', '1500000']
KINDS = ['#count', '#sum', '#times', '#min', '#max']


def generate(seed):
    r = random.Random(seed)
    items = r.randint(1, 4)
    facts = []
    for i in range(1, items + 1):
        for v in sorted(set(r.choice(VALUES) for _ in range(r.choice([1, 1, 2])))):
            facts.append((i, v))
    aggregates = []
    for _ in range(r.randint(1, 3)):
        kind = r.choice(KINDS)
        shape = r.choice(['>', '>=', '<', '<=', '=', 'range'])
        if shape == 'range':
            lo, hi = sorted(r.choice(GUARDS) for _ in range(2))
            guard = (lo, r.choice(['<', '<=']), r.choice(['<', '<=']), hi)
        else:
            guard = (shape, r.choice(GUARDS))
        # A strict upper guard of 0 is refused ("Upper guard should be greater than 0").
        if guard[-1] == 0 and guard[-2] == '<':
            guard = guard[:-2] + ('<=', 0)
        aggregates.append((kind, guard, r.random() < 0.3))
    constraints = []
    for k in range(len(aggregates)):
        if r.random() < 0.2:
            constraints.append((k, r.random() < 0.5))
    weak = []
    if r.random() < 0.6:
        for _ in range(r.randint(1, 5)):
            target = r.choice(['in', 'out', 'ok'])
            index = r.randint(1, items) if target != 'ok' else r.randint(1, len(aggregates))
            weak.append((target, index, r.choice(WEIGHTS), r.choice([1, 1, 2, 3])))
    return facts, aggregates, constraints, weak


def aggregate_text(kind, guard):
    inner = '%s{V,I : v(I,V), in(I)}' % kind
    if len(guard) == 2:
        return '%s %s %d' % (inner, guard[0], guard[1])
    lo, op1, op2, hi = guard
    return '%d %s %s %s %d' % (lo, op1, inner, op2, hi)


def program_text(program):
    facts, aggregates, constraints, weak = program
    out = [' '.join('v(%d,%d).' % f for f in facts), 'in(X) v out(X) :- v(X,_).']
    for k, (kind, guard, negated) in enumerate(aggregates, 1):
        out.append('ok%d :- %s%s.' % (k, 'not ' if negated else '', aggregate_text(kind, guard)))
    for k, negated in constraints:
        out.append(':- %sok%d.' % ('not ' if negated else '', k + 1))
    for target, index, w, l in weak:
        name = 'ok%d' % index if target == 'ok' else '%s(%d)' % (target, index)
        out.append(':~ %s. [%s:%d]' % (name, w, l))
    return '\n'.join(out) + '\n'


def value(kind, values):
    """The aggregate's value over the chosen elements; None when it has none."""
    if kind == '#count':
        return len(values)
    if kind == '#sum':
        return sum(values)
    if kind == '#times':
        p = 1
        for v in values:
            p *= v
        return p
    if not values:
        return None
    return min(values) if kind == '#min' else max(values)


def holds(x, guard):
    if len(guard) == 2:
        op, g = guard
        return {'>': x > g, '>=': x >= g, '<': x < g, '<=': x <= g, '=': x == g}[op]
    lo, op1, op2, hi = guard
    return (lo < x if op1 == '<' else lo <= x) and (x < hi if op2 == '<' else x <= hi)


def scaled(w):
    whole, _, fraction = w.partition('.')
    return int(whole) * 1000 + int((fraction + '000')[:3])


def cost_text(cost):
    parts = []
    for level, w in enumerate(cost, 1):
        parts.append('[%d%s:%d]' % (w // 1000, '.%03d' % (w % 1000) if w % 1000 else '', level))
    return '<' + ','.join(parts) + '>'


def cost_sums(text):
    """The non-zero sums of a cost text by level: levels that no weak
    constraint instance reached may be left out of the line."""
    sums = {}
    for entry in text.strip('<>').split(','):
        if entry.startswith('['):
            w, l = entry.strip('[]').split(':')
            if scaled(w):
                sums[int(l)] = scaled(w)
    return sums


def oracle(program):
    """(answer sets, cost text of the optimal ones or None)."""
    facts, aggregates, constraints, weak = program
    items = sorted({i for i, _ in facts})
    levels = max((l for _, _, _, l in weak), default=0)
    found = []
    for chosen in itertools.product([False, True], repeat=len(items)):
        inside = {i for i, c in zip(items, chosen) if c}
        atoms = {'v(%d,%d)' % f for f in facts}
        atoms |= {('in(%d)' if i in inside else 'out(%d)') % i for i in items}
        ok = []
        for kind, guard, negated in aggregates:
            x = value(kind, [v for i, v in facts if i in inside])
            ok.append(x is not None and holds(x, guard) != negated)
        atoms |= {'ok%d' % (k + 1) for k, o in enumerate(ok) if o}
        if any(ok[k] != negated for k, negated in constraints):
            continue
        cost = [0] * levels
        for target, index, w, l in weak:
            name = 'ok%d' % index if target == 'ok' else '%s(%d)' % (target, index)
            if name in atoms:
                cost[l - 1] += scaled(w)
        found.append((frozenset(atoms), tuple(reversed(cost))))
    if not weak or not found:
        return {m for m, _ in found}, None
    best = min(c for _, c in found)
    return {m for m, c in found if c == best}, cost_text(list(reversed(best)))


def solve(binary, text):
    with tempfile.NamedTemporaryFile('w', suffix='.lp', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        return subprocess.run([binary, '-silent', path], capture_output=True, text=True, timeout=60)
    finally:
        os.unlink(path)


def parse(stdout):
    sets, costs = [], []
    for line in stdout.splitlines():
        if line.startswith('Best model: '):
            line = line[len('Best model: '):]
        if line.startswith('Cost ([Weight:Level]): '):
            costs.append(line[len('Cost ([Weight:Level]): '):])
        elif line.startswith('{') and line.endswith('}'):
            inner = line[1:-1].strip()
            sets.append(frozenset(x.strip() for x in inner.split(', ')) if inner else frozenset())
    return sets, costs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:400')
    args = ap.parse_args()
    lo, hi = map(int, args.seeds.split(':'))
    for seed in range(lo, hi):
        program = generate(seed)
        text = program_text(program)
        expected, expected_cost = oracle(program)
        got = solve(args.binary, text)
        sets, costs = parse(got.stdout)
        good = (got.returncode == 0 and set(sets) == expected and len(sets) == len(set(sets))
                and all(cost_sums(c) == cost_sums(expected_cost) for c in costs)
                and (expected_cost is None) == (not costs))
        if not good:
            print('seed %d disagrees\n%s\nexpected %s cost %s\ngot (status %d)\n%s%s' % (
                seed, text, sorted(map(sorted, expected)), expected_cost, got.returncode, got.stdout, got.stderr))
            return 1
    print('%d programs passed, 0 failed' % (hi - lo))
    return 0


if __name__ == '__main__':
    sys.exit(main())
