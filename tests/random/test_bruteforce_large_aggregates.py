#!/usr/bin/env python3
"""Aggregates over large values, against brute force.

The elements a(V) take values from 0 and 1 up to what the language writes
(999999999) and what arithmetic reaches (2147483647), so that sums pass
2^31 and products pass 2^31, 2^62 and 2^63; each is decided in one of the
ways of test_bruteforce_aggregate_elements.py, or by arithmetic:

    a(999999999).                              a fact
    xe1_1(X) :- X = 999999999 + 999999999.     reached by arithmetic,
    xe1(X) :- xe1_1(Y), X = Y + 147483649.     true at grounding
    a(X) :- xe1(X).
    a(X) v na(X) :- xe2(X).                    open, from arithmetic
    a(46341) v na(46341).   :- na(46341).      open, forced true (and forced
                                               false, default negation,
                                               another choice)

Aggregates over them (#count, #sum, #times, #min and #max of V in a(V), with
a lower or an upper guard or both, strict, inclusive or an equality, negated
or not) stand in rule bodies and constraints.  Their guards lie near the
values the aggregate takes and near 2^31 - 1: a guard above 999999999 is
reached by arithmetic, as a variable bound by an atom beside the aggregate
(xg3(K) with K = 2147483647 in  h1 :- xg3(K), #sum{V : a(V)} < K.), a
smaller one is written or reached.  An aggregate with a lower guard only
has no upper guard, which no value passes; one whose upper guard is
2147483647 is bounded there.

The oracle is test_bruteforce_aggregate_elements.py's, over Python's
unbounded integers; the atoms of the arithmetic (xe..., xg...) are left out
of the answer sets compared.  Each program is solved by default, with -OH-
on odd seeds.

  test_bruteforce_large_aggregates.py --binary PATH [--seeds A:B] [--keep-going]
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_bruteforce_aggregate_elements import (  # noqa: E402
    aggregate_value, answer_sets, draw_rules, element_lines, guard_holds, printed_sets)
from test_weak_constraint_levels import solve  # noqa: E402
from seeds import run_seeds, seed_arguments  # noqa: E402

FUNCTIONS = ['count', 'sum', 'times', 'min', 'max']
UPPER = ['h1', 'h2', 'h3', 'k1', 'k2', 'q']
WRITTEN_LIMIT = 999999999
INT_LIMIT = 2147483647
# Values a program writes, and values only arithmetic reaches.
WRITTEN = [0, 0, 1, 1, 2, 3, 7, 46340, 46341, 65536, 500000000, 715827883, 999999998, 999999999]
REACHED = [1000000000, 1073741824, 1500000000, 1999999998, 2147483646, 2147483647, 2147483647]
# Guards near 2^31 - 1 (2147441940 = 46341 * 46340).
NEAR_LIMIT = [2147483647, 2147483647, 2147483647, 2147483646, 2147483645, 2147441940, 2000000000, 1999999998,
              1073741824, 999999999, 999999998]
# How the elements are decided; the oracle reads an element from arithmetic
# as the fact or the disjunction it stands for.
WRITTEN_KINDS = ['fact', 'forced true', 'forced false', 'disjunction', 'negation', 'through']
ARITHMETIC_KINDS = {'arithmetic': 'fact', 'arithmetic open': 'disjunction'}

# ------------------------------------------------------------------ programs


def parts(x):
    """x as a sum of two or more numbers a program can write."""
    if x <= WRITTEN_LIMIT:
        return [x // 2, x - x // 2]
    out = []
    while x > WRITTEN_LIMIT:
        out.append(WRITTEN_LIMIT)
        x -= WRITTEN_LIMIT
    return out + [x]


def chain(name, x):
    """Rules that derive name(x) by additions."""
    p = parts(x)
    rules, last = [], None
    for k in range(1, len(p)):
        target = name if k == len(p) - 1 else '%s_%d' % (name, k)
        if last is None:
            rules.append('%s(X) :- X = %d + %d.' % (target, p[0], p[1]))
        else:
            rules.append('%s(X) :- %s(Y), X = Y + %d.' % (target, last, p[k]))
        last = target
    return rules


def draw_guard_value(r, function, values):
    """A guard value near one the aggregate takes or near 2^31 - 1."""
    if r.random() < 0.35:
        return r.choice(NEAR_LIMIT)
    subset = [v for v in values if r.random() < 0.5]
    x = aggregate_value(function, subset)
    if x is None:
        x = r.choice(values)
    x = min(x + r.choice([-1, 0, 0, 1]), INT_LIMIT)
    return max(x, 0)


def draw_aggregate(r, values):
    """(function, guard) as test_bruteforce_aggregate_elements.py has them."""
    function = r.choice(FUNCTIONS)
    g = draw_guard_value(r, function, values)
    shape = r.random()
    if shape < 0.3:
        hi = draw_guard_value(r, function, values)
        g, hi = min(g, hi), max(g, hi)
        return function, ('range', g, r.choice(['<', '<=']), r.choice(['<', '<=']), hi)
    op = r.choice(['<', '<=', '=', '>', '>='])
    if shape < 0.5:
        return function, ('left', g, op)
    return function, ('op', op, g)


def guard_values(guard):
    if guard[0] == 'op':
        return [guard[2]]
    if guard[0] == 'left':
        return [guard[1]]
    return [guard[1], guard[4]]


def generate(seed):
    r = random.Random(seed)
    count = r.randint(3, 6)
    values = set()
    while len(values) < count:
        values.add(r.choice(REACHED if r.random() < 0.4 else WRITTEN))
    elements = []
    for v in sorted(values):
        if v > WRITTEN_LIMIT or r.random() < 0.2:
            kind = r.choice(list(ARITHMETIC_KINDS))
        else:
            kind = r.choice(WRITTEN_KINDS)
        elements.append((v, kind))
    aggregates = [draw_aggregate(r, sorted(values)) for _ in range(r.choice([2, 2, 3]))]
    # Each guard value written or reached by arithmetic (above 999999999
    # only reached; a written upper guard of 0 may not be strict, nor a
    # written left guard of 0 with ">").
    reached = {}
    for function, guard in aggregates:
        for g in guard_values(guard):
            if g > WRITTEN_LIMIT or r.random() < 0.4:
                reached[g] = True
            else:
                reached.setdefault(g, False)
    for function, guard in aggregates:
        strict_zero = ((guard[0] == 'op' and guard[1] == '<' and guard[2] == 0)
                       or (guard[0] == 'left' and guard[2] == '>' and guard[1] == 0)
                       or (guard[0] == 'range' and guard[3] == '<' and guard[4] == 0))
        if strict_zero:
            reached[0] = True
    # (the atoms of values above 999999999 cannot be written)
    lower = ['a(%d)' % v for v, _ in elements if v <= WRITTEN_LIMIT]
    lower += ['na(%d)' % v for v, k in elements
              if v <= WRITTEN_LIMIT and k not in ('fact', 'arithmetic', 'through')]
    lower += ['o(%d)' % v for v, k in elements if k == 'through']

    def literal():
        if r.random() < 0.5:
            return ('agg', r.randrange(len(aggregates)), r.random() < 0.4)
        return ('atom', r.choice(lower + UPPER), r.random() < 0.35)

    def body(size, negated=0.4):
        return [('agg', r.randrange(len(aggregates)), r.random() < negated)] + [literal() for _ in range(size)]

    rules, constraints = draw_rules(r, body)
    return dict(elements=elements, aggregates=aggregates, reached=reached, rules=rules,
                constraints=constraints, weak=[], query=[])


def guard_term(p, g, names):
    """The text of guard value g: the number, or a variable bound beside it."""
    if not p['reached'][g]:
        return '%d' % g
    k = sorted(p['reached']).index(g)
    names.add('xg%d(K%d)' % (k, k))
    return 'K%d' % k


def aggregate_text(p, aggregate, variable, names):
    function, guard = aggregate
    inner = '#%s{%s : a(%s)}' % (function, variable, variable)
    if guard[0] == 'op':
        return '%s %s %s' % (inner, guard[1], guard_term(p, guard[2], names))
    if guard[0] == 'left':
        return '%s %s %s' % (guard_term(p, guard[1], names), guard[2], inner)
    _, lo, op1, op2, hi = guard
    return '%s %s %s %s %s' % (guard_term(p, lo, names), op1, inner, op2, guard_term(p, hi, names))


def body_text(p, body):
    names, texts = set(), []
    for k, (kind, data, negated) in enumerate(body):
        text = aggregate_text(p, p['aggregates'][data], 'VWU'[k], names) if kind == 'agg' else data
        texts.append('not ' + text if negated else text)
    return ', '.join(sorted(names) + texts)


def program_text(p):
    out = []
    for n, (v, kind) in enumerate(p['elements']):
        if kind in ARITHMETIC_KINDS:
            out += chain('xe%d' % n, v)
            out.append(('a(X) :- xe%d(X).' if kind == 'arithmetic' else 'a(X) v na(X) :- xe%d(X).') % n)
        else:
            out += element_lines(v, kind)
    for k, g in enumerate(sorted(p['reached'])):
        if p['reached'][g]:
            out += chain('xg%d' % k, g)
    for head, body in p['rules']:
        out.append('%s :- %s.' % (' v '.join(head), body_text(p, body)))
    for body in p['constraints']:
        out.append(':- %s.' % body_text(p, body))
    return '\n'.join(out) + '\n'


def oracle_program(p):
    """The program as the oracle reads it: arithmetic elements as the facts
    and disjunctions they stand for."""
    q = dict(p)
    q['elements'] = [(v, ARITHMETIC_KINDS.get(k, k)) for v, k in p['elements']]
    return q

# ----------------------------------------------------------------- the binary


def without_arithmetic(sets):
    return [frozenset(a for a in m if not a.startswith('x')) for m in sets]


def main():
    args = seed_arguments('0:1000')

    def report(seed):
        p = generate(seed)
        text = program_text(p)
        expected = {m for m, _ in answer_sets(oracle_program(p))}
        options = ['-OH-'] if seed % 2 else []
        status, stdout, stderr = solve(args.binary, text, options)
        sets = without_arithmetic(printed_sets(stdout))
        if status != 0:
            why = 'time limit' if status is None else 'status %d' % status
        elif set(sets) != expected or len(sets) != len(set(sets)):
            missing = [sorted(m) for m in expected if m not in sets]
            extra = [sorted(m) for m in sets if m not in expected]
            why = 'answer sets differ: missing %s, unexpected %s' % (missing[:4], extra[:4])
        else:
            return None
        return 'seed %d (%s)\n%s%s\n%s%s' % (seed, ' '.join(options) or 'default', text, why, stdout, stderr)

    return run_seeds(args, report)


if __name__ == '__main__':
    sys.exit(main())
