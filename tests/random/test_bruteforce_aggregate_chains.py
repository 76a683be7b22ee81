#!/usr/bin/env python3
"""Many aggregate atoms over one set, against brute force.

A rule whose aggregate compares with the variable of a domain,

    d(0..9).   a(0) v na(0).   a(3) v na(3).   a(5).
    h1(X) :- d(X), not #min{V : a(V)} <= X.
    h2(X) :- d(X), 2 < #times{V : a(V)} <= X.

grounds to one aggregate atom per value of X, all over the same set and
with guards that nest: the search decides them together, through their
elements, through one another and through the choices over the rules'
heads.  The elements a(V) (two to five values from 0 to 9, 0 and 1 often
among them) are open disjunctions, facts, or open but forced true or false
by a constraint.  One to four rules draw a function (#count, #sum, #times,
#min or #max), a comparison with X (<, <=, =, >=, >; X on either side, or
X as one end of a range whose other end is a number), negated or not; the
domain starts at 0, 1 or 3 and ends below the values or past them.  The
rules of a program often share a function, so that their atoms nest too.
Constraints ask for some h(K), or forbid it, or tie two together; a rule
"g :- not hI(K)." reads one of them.

The oracle enumerates the choices of the open elements: each decides every
aggregate, so each gives one candidate, kept when no constraint is
violated.  A #min or #max over no true element has no value: its literal is
false, negated or not; #times over none is 1.  The binary's answer sets
must equal the oracle's as sets, by default, with -OH- and with
--nocomplpt.

  test_bruteforce_aggregate_chains.py --binary PATH [--seeds A:B]
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_bruteforce import check_seeds  # noqa: E402
from test_bruteforce_aggregate_elements import aggregate_value  # noqa: E402

FUNCTIONS = ['count', 'sum', 'times', 'min', 'max']
COMPARE = {'<': lambda p, q: p < q, '<=': lambda p, q: p <= q, '=': lambda p, q: p == q,
           '>': lambda p, q: p > q, '>=': lambda p, q: p >= q}


def draw_rule(r, index, function):
    """(head, function, guard, negated): guard ('x', op) for "#f op X",
    ('left', op) for "X op #f", or ('range', c, op1, op2) for
    "c op1 #f op2 X"."""
    shape = r.random()
    if shape < 0.45:
        guard = ('x', r.choice(list(COMPARE)))
    elif shape < 0.75:
        guard = ('left', r.choice(list(COMPARE)))
    else:
        guard = ('range', r.randint(0, 4), r.choice(['<', '<=']), r.choice(['<', '<=']))
    return 'h%d' % index, function, guard, r.random() < 0.6


def rule_holds(rule, x, values):
    _, function, guard, negated = rule
    v = aggregate_value(function, values)
    if v is None:
        return False
    if guard[0] == 'x':
        holds = COMPARE[guard[1]](v, x)
    elif guard[0] == 'left':
        holds = COMPARE[guard[1]](x, v)
    else:
        holds = COMPARE[guard[2]](guard[1], v) and COMPARE[guard[3]](v, x)
    return holds != negated


def rule_text(rule):
    head, function, guard, negated = rule
    inner = '#%s{V : a(V)}' % function
    if guard[0] == 'x':
        text = '%s %s X' % (inner, guard[1])
    elif guard[0] == 'left':
        text = 'X %s %s' % (guard[1], inner)
    else:
        text = '%d %s %s %s X' % (guard[1], guard[2], inner, guard[3])
    return '%s(X) :- d(X), %s%s.' % (head, 'not ' if negated else '', text)


def generate(seed):
    r = random.Random(seed)
    values = set(r.sample(range(2, 10), r.randint(1, 4)))
    values |= {v for v in (0, 1) if r.random() < 0.4}
    values = sorted(values)
    kinds = {v: r.choice(['open', 'open', 'open', 'open', 'fact', 'true', 'false']) for v in values}
    low = r.choice([0, 0, 1, 3])
    high = low + r.randint(0, 12)
    shared = r.choice(FUNCTIONS)
    rules = [draw_rule(r, i, shared if r.random() < 0.6 else r.choice(FUNCTIONS))
             for i in range(1, r.randint(2, 5))]
    heads = ['%s(%d)' % (rule[0], k) for rule in rules for k in range(low, high + 1)]
    constraints = []
    for _ in range(r.choice([0, 0, 1, 2])):
        a, b = r.choice(heads), r.choice(heads)
        constraints.append(r.choice([([a], []), ([], [a]), ([a], [b])]))
    reader = r.choice(heads) if r.random() < 0.3 else None
    return values, kinds, low, high, rules, constraints, reader


def program_text(values, kinds, low, high, rules, constraints, reader):
    out = ['d(%d..%d).' % (low, high)]
    for v in values:
        out.append('a(%d).' % v if kinds[v] == 'fact' else 'a(%d) v na(%d).' % (v, v))
        if kinds[v] in ('true', 'false'):
            out.append(':- %s(%d).' % ('na' if kinds[v] == 'true' else 'a', v))
    out += [rule_text(rule) for rule in rules]
    for pos, neg in constraints:
        out.append(':- %s.' % ', '.join(pos + ['not ' + x for x in neg]))
    if reader:
        out.append('g :- not %s.' % reader)
    return '\n'.join(out) + '\n'


def oracle(values, kinds, low, high, rules, constraints, reader):
    facts = {'d(%d)' % k for k in range(low, high + 1)}
    facts |= {'a(%d)' % v for v in values if kinds[v] == 'fact'}
    open_values = [v for v in values if kinds[v] != 'fact']
    found = set()
    for choice in itertools.product([True, False], repeat=len(open_values)):
        chosen = dict(zip(open_values, choice))
        if any(kinds[v] == 'true' and not chosen[v] or kinds[v] == 'false' and chosen[v] for v in open_values):
            continue
        true_values = [v for v in values if kinds[v] == 'fact' or chosen[v]]
        m = set(facts)
        m |= {'a(%d)' % v if chosen[v] else 'na(%d)' % v for v in open_values}
        for rule in rules:
            m |= {'%s(%d)' % (rule[0], k) for k in range(low, high + 1) if rule_holds(rule, k, true_values)}
        if reader and reader not in m:
            m.add('g')
        if any(set(pos) <= m and not set(neg) & m for pos, neg in constraints):
            continue
        found.add(frozenset(m))
    return found


def instance(seed):
    program = generate(seed)
    return program_text(*program), oracle(*program)


def main():
    return check_seeds(instance, [(), ('-OH-',), ('--nocomplpt',)], seeds='0:300')


if __name__ == '__main__':
    sys.exit(main())
