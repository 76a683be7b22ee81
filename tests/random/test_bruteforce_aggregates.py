#!/usr/bin/env python3
"""Answer sets of tiny random programs with aggregates against a brute-force oracle.

Programs have two layers.  The lower one holds p(1), p(2), p(3), a and b, in
rules with disjunctive heads, default negation and positive loops, so that
some atoms stay without support under some choices.  The upper one holds r, w
and x, in rules whose body has an aggregate over p (#count, #sum, #min or
#max, with a comparison, possibly negated) and a few more literals;
constraints and weak constraints range over both, some with an aggregate.  A program draws its
aggregates from two, so that one ground aggregate often occurs both negated
and not.  The aggregates never range over their own layer, as the grounder
requires.

The oracle enumerates every set of atoms M and keeps those that are models of
the program and minimal models of its reduct by M: the rules whose body holds
in M, kept whole (aggregates and negated literals are read in the subsets,
which with aggregates over the lower layer gives the usual answer sets).  A
#min or #max over no true p(X) has no value: its literal is false there,
negated or not.  With weak constraints the oracle keeps the answer sets of
least cost.  The binary's answer sets must equal the oracle's as sets.

  test_bruteforce_aggregates.py --binary PATH [--seeds A:B]
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_bruteforce import check_seeds  # noqa: E402

LOWER = ['p(1)', 'p(2)', 'p(3)', 'a', 'b', 'z']
UPPER = ['r', 'w', 'x']
OPERATORS = ['<', '<=', '=', '>', '>=', '!=']


def body_literals(r, atoms, count):
    body = sorted(set(r.choice(atoms) for _ in range(count)))
    pos = [x for x in body if r.random() < 0.6]
    return pos, [x for x in body if x not in pos]


def aggregate(r):
    """(function, operator, guard): an aggregate over p."""
    op = r.choice(OPERATORS)
    return r.choice(['count', 'sum', 'min', 'max']), op, r.randint(1 if op == '<' else 0, 6)


def literal(r, aggregates):
    """(function, operator, guard, negated): a body literal over p."""
    return r.choice(aggregates) + (r.random() < 0.3,)


def generate(seed):
    r = random.Random(seed)
    rules, constraints, weak = [], [], []
    aggregates = [aggregate(r), aggregate(r)]
    # A choice, then rules over the lower atoms with positive bodies more
    # often than not, so that loops lose their support under one side.
    rules.append((['a', 'b'], [], [], None))
    for _ in range(r.randint(3, 7)):
        # x may share a head with lower atoms: it is then derived in both
        # layers, and its atom comes before the aggregate's elements.
        head = sorted(set(r.choice(LOWER + ['x']) for _ in range(r.choice([1, 2, 2, 3]))))
        body = sorted(set(r.choice(LOWER) for _ in range(r.randint(1, 2))))
        neg = [x for x in body if r.random() < 0.15]
        rules.append((head, [x for x in body if x not in neg], neg, None))
    for _ in range(r.randint(2, 4)):
        head = sorted(set(r.choice(UPPER) for _ in range(r.choice([1, 2, 2, 3]))))
        pos, neg = body_literals(r, LOWER + UPPER, r.randint(0, 2))
        rules.append((head, pos, neg, literal(r, aggregates)))
    for _ in range(r.randint(0, 2)):
        pos, neg = body_literals(r, LOWER + UPPER, r.randint(1, 2))
        constraints.append((pos, neg, literal(r, aggregates) if r.random() < 0.4 else None))
    if r.random() < 0.3:
        for _ in range(r.randint(1, 2)):
            pos, neg = body_literals(r, LOWER + UPPER, r.randint(0, 1))
            agg = literal(r, aggregates) if not pos + neg or r.random() < 0.6 else None
            weak.append((pos, neg, agg, r.randint(1, 2), r.randint(1, 2)))
    return rules, constraints, weak


def aggregate_text(agg):
    function, op, guard, negated = agg
    # "!=" is written as the negation of "=".
    text = '#%s{X : p(X)} %s %d' % (function, '=' if op == '!=' else op, guard)
    return 'not ' + text if negated != (op == '!=') else text


def program_text(rules, constraints, weak):
    out = []
    for head, pos, neg, agg in rules:
        body = pos + ['not ' + x for x in neg] + ([aggregate_text(agg)] if agg else [])
        out.append(' v '.join(head) + (' :- ' + ', '.join(body) if body else '') + '.')
    for pos, neg, agg in constraints:
        out.append(':- ' + ', '.join(pos + ['not ' + x for x in neg] + ([aggregate_text(agg)] if agg else [])) + '.')
    for pos, neg, agg, weight, level in weak:
        body = pos + ['not ' + x for x in neg] + ([aggregate_text(agg)] if agg else [])
        out.append(':~ %s. [%d:%d]' % (', '.join(body), weight, level))
    return '\n'.join(out) + '\n'


def aggregate_holds(agg, s):
    function, op, guard, negated = agg
    values = [k for k in (1, 2, 3) if 'p(%d)' % k in s]
    if function in ('min', 'max') and not values:
        return False
    v = {'count': len, 'sum': sum, 'min': min, 'max': max}[function](values)
    holds = {'<': v < guard, '<=': v <= guard, '=': v == guard, '>': v > guard, '>=': v >= guard,
             '!=': v != guard}[op]
    return holds != negated


def body_holds(rule, s):
    _, pos, neg, agg = rule
    return set(pos) <= s and not (set(neg) & s) and (agg is None or aggregate_holds(agg, s))


def oracle(rules, constraints, weak):
    atoms = sorted({x for h, p, n, _ in rules for x in h + p + n} | {x for p, n, _ in constraints for x in p + n}
                   | {'p(1)', 'p(2)', 'p(3)'})
    found = {}
    for k in range(len(atoms) + 1):
        for m in itertools.combinations(atoms, k):
            m = set(m)
            if any(body_holds(rule, m) and not (set(rule[0]) & m) for rule in rules):
                continue
            if any(body_holds((None, p, n, agg), m) for p, n, agg in constraints):
                continue
            reduct = [rule for rule in rules if body_holds(rule, m)]
            minimal = all(any(body_holds(rule, set(sub)) and not (set(rule[0]) & set(sub)) for rule in reduct)
                          for j in range(len(m)) for sub in itertools.combinations(sorted(m), j))
            if minimal:
                cost = {}
                for p, n, agg, weight, level in weak:
                    if body_holds((None, p, n, agg), m):
                        cost[level] = cost.get(level, 0) + weight
                found[frozenset(m)] = (cost.get(2, 0), cost.get(1, 0))
    if weak and found:
        best = min(found.values())
        return {m for m, c in found.items() if c == best}
    return set(found)


def instance(seed):
    rules, constraints, weak = generate(seed)
    return program_text(rules, constraints, weak), oracle(rules, constraints, weak)


def main():
    return check_seeds(instance, [(), ('-OH-',), ('--nocomplpt',)], seeds='0:400')


if __name__ == '__main__':
    sys.exit(main())
