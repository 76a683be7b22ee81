#!/usr/bin/env python3
"""Aggregates whose elements are decided in every way, against brute force.

The elements are the atoms a(V) of four to six values from 0 to 9, each
decided in one of these ways:

    a(5).                                  a fact
    a(4) :- b(4).   b(4).                  derived at grounding, from a fact
    a(X) :- e(X).   e(7).                  the same, through a variable
    a(8) v na(8).   :- na(8).              open, forced true by a constraint
    a(3) :- not na(3). na(3) :- not a(3).  :- a(3).    forced false
    a(6) v na(6).                          open (a disjunction)
    a(2) :- not na(2). na(2) :- not a(2).  open (default negation)
    o(1) v no(1).   a(1) :- o(1).          open, through another choice

Aggregates over them (#count, #sum, #times, #min and #max of V in a(V), with
a lower or an upper guard or both, strict, inclusive or an equality, negated
or not) stand in the bodies of rules with one head atom or a disjunction,
of constraints and of weak constraints, beside other literals; a program
draws two or three, so that one ground aggregate often occurs in several
places and polarities.  Most guards of #min and #max hold the elements true
at grounding and one open element, with another open element beyond them
(a(5). a(6) v na(6). a(8) v na(8). :- not #max{V : a(V)} <= 6.), where the
open element inside does not decide the aggregate; a rule "q :- not h." often
leaves the aggregate of h's rule to a choice of the search.

The oracle enumerates the choices of the elements, then every set of the
atoms of the rules over the aggregates, keeping the minimal models of the
reduct (the aggregates read the elements, which those rules do not
define), and drops the sets that violate a constraint; under weak
constraints it keeps the sets of least cost.  A #min or #max over no true
element has no value: its literal is false, negated or not.  Each program is
asked for:

  its answer sets (by default, with -OH- on odd seeds), exactly the oracle's;
  -det: one line, holding the facts and the atoms derived at grounding, and
    only atoms true in every answer set (a program that grounding decides
    whole prints its answer set as a run does; nothing is asked of a
    program without one);
  a ground query of one or two literals, under -brave (-cautious on every
    other pair of seeds): true exactly when it holds in some (every) optimal
    answer set; on some seeds with --witness, whose answer set must be an
    optimal one that shows the verdict;
  on some seeds the query a(X)? instead: the values V with a(V) in some
    (every) optimal answer set, or "No stable model found."

  test_bruteforce_aggregate_elements.py --binary PATH [--seeds A:B] [--keep-going]
"""
import itertools
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from seeds import run_seeds, seed_arguments  # noqa: E402
from test_weak_constraint_levels import solve  # noqa: E402

FUNCTIONS = ['count', 'sum', 'times', 'min', 'max']
KINDS = ['fact', 'rule', 'variable', 'forced true', 'forced false', 'disjunction', 'negation', 'through']
UPPER = ['h1', 'h2', 'h3', 'k1', 'k2', 'q']

# ------------------------------------------------------------------ programs


def aggregate_value(function, values):
    if function == 'count':
        return len(values)
    if function == 'sum':
        return sum(values)
    if function == 'times':
        product = 1
        for v in values:
            product *= v
        return product
    if not values:
        return None
    return min(values) if function == 'min' else max(values)


def draw_aggregate(r, elements):
    """(function, guard); a guard is ('op', op, g), ('left', g, op) for
    "g op #f{...}", or ('range', lo, op1, op2, hi)."""
    function = r.choice(FUNCTIONS + ['min', 'max', 'max'])
    values = [v for v, _ in elements]
    decided = [v for v, k in elements if k in ('fact', 'rule', 'variable')]
    undecided = [v for v, k in elements if k not in ('fact', 'rule', 'variable')]
    if function in ('min', 'max') and decided and r.random() < 0.75:
        # A range that holds the elements true at grounding and an open
        # element, with an open element beyond it: whether the aggregate
        # holds is open, and the open element inside may decide it.
        c = max(decided) if function == 'max' else min(decided)
        pairs = [(o, w) for o in undecided for w in undecided
                 if (w > max(c, o) if function == 'max' else w < min(c, o))]
        if pairs:
            o, w = r.choice(pairs)
            if function == 'max':
                lo, hi = min(c, o) - r.choice([0, 0, 1]), r.randint(max(c, o), w - 1)
            else:
                lo, hi = r.randint(w + 1, min(c, o)), max(c, o) + r.choice([0, 0, 1])
            lo = max(lo, 0)
            shape = r.choice(['one', 'one', 'range'])
            if shape == 'one' and function == 'max':
                return function, r.choice([('op', '<=', hi), ('op', '<', hi + 1), ('left', hi, '>='),
                                           ('left', hi + 1, '>')])
            if shape == 'one':
                return function, r.choice([('op', '>=', lo), ('op', '>', lo - 1) if lo else ('op', '>=', lo),
                                           ('left', lo, '<=')])
            return function, r.choice([('range', lo, '<=', '<=', hi), ('range', lo, '<=', '<', hi + 1)])
    # Guards near the values the aggregate can take: the value of a few
    # subsets, one above and one below.
    reach = set()
    for _ in range(4):
        subset = [v for v in values if r.random() < 0.5]
        x = aggregate_value(function, subset)
        if x is not None:
            reach |= {x, x + 1, max(x - 1, 0)}
    reach = sorted(reach) or [0, 1]
    g = r.choice(reach)
    shape = r.random()
    if shape < 0.3:
        hi = r.choice([x for x in reach if x >= g])
        op1, op2 = r.choice(['<', '<=']), r.choice(['<', '<='])
        if op2 == '<' and hi == 0:
            op2 = '<='
        return function, ('range', g, op1, op2, hi)
    op = r.choice(['<', '<=', '=', '>', '>='])
    if shape < 0.55:
        # g op #f{...}: "g > #f" is an upper guard; "0 > #f" is refused.
        if op == '>' and g == 0:
            op = '>='
        return function, ('left', g, op)
    if op == '<' and g == 0:
        op = '<='
    return function, ('op', op, g)


def guard_holds(x, guard):
    compare = {'<': lambda p, q: p < q, '<=': lambda p, q: p <= q, '=': lambda p, q: p == q,
               '>': lambda p, q: p > q, '>=': lambda p, q: p >= q}
    if guard[0] == 'op':
        return compare[guard[1]](x, guard[2])
    if guard[0] == 'left':
        return compare[guard[2]](guard[1], x)
    _, lo, op1, op2, hi = guard
    return compare[op1](lo, x) and compare[op2](x, hi)


def aggregate_text(aggregate, variable='V'):
    function, guard = aggregate
    inner = '#%s{%s : a(%s)}' % (function, variable, variable)
    if guard[0] == 'op':
        return '%s %s %d' % (inner, guard[1], guard[2])
    if guard[0] == 'left':
        return '%d %s %s' % (guard[1], guard[2], inner)
    _, lo, op1, op2, hi = guard
    return '%d %s %s %s %d' % (lo, op1, inner, op2, hi)


def generate(seed):
    r = random.Random(seed)
    values = sorted(r.sample(range(10), r.randint(4, 6)))
    # Mostly one or two elements decided at grounding, the others open.
    decided = set(r.sample(values, r.choice([0, 1, 1, 2, 2, 3])))
    elements = [(v, r.choice(KINDS[:3] if v in decided else KINDS[3:])) for v in values]
    aggregates = [draw_aggregate(r, elements) for _ in range(r.choice([2, 2, 3]))]
    lower = ['a(%d)' % v for v in values]
    lower += ['na(%d)' % v for v, k in elements if k not in ('fact', 'rule', 'variable', 'through')]
    lower += ['o(%d)' % v for v, k in elements if k == 'through']

    def literal(upper_atoms=True):
        """(kind, data, negated) with kind 'agg' (data an index) or 'atom'."""
        roll = r.random()
        if roll < 0.5 or not upper_atoms and roll < 0.7:
            return ('agg', r.randrange(len(aggregates)), r.random() < 0.35)
        pool = lower + (UPPER if upper_atoms else [])
        return ('atom', r.choice(pool), r.random() < 0.35)

    def body(size, negated=0.35):
        lits = [('agg', r.randrange(len(aggregates)), r.random() < negated)]
        lits += [literal() for _ in range(size)]
        return lits

    rules, constraints = draw_rules(r, body)
    weak = []
    if r.random() < 0.4:
        for level in sorted(r.sample([1, 2, 3], r.randint(1, 2))):
            weak.append((body(r.choice([0, 1])), r.randint(1, 3), level))
    if r.random() < 0.3:
        query = 'a(X)'
    else:
        atoms = lower + sorted({a for head, _ in rules for a in head})
        query = [(r.choice(atoms), r.random() < 0.3) for _ in range(r.choice([1, 1, 2]))]
        query = sorted(set(query), key=lambda q: (q[1], q[0]))
    return dict(elements=elements, aggregates=aggregates, rules=rules, constraints=constraints,
                weak=weak, query=query)


def literal_text(lit, aggregates, variable):
    kind, data, negated = lit
    text = aggregate_text(aggregates[data], variable) if kind == 'agg' else data
    return 'not ' + text if negated else text


def body_text(body, aggregates):
    """Two aggregates of one body aggregate over two variables."""
    return ', '.join(literal_text(lit, aggregates, 'VWU'[k]) for k, lit in enumerate(body))


def draw_rules(r, body):
    """Two to four rules with heads over h1..h3 (some disjunctive) and up
    to two constraints; body(size, negated) draws a body whose first
    literal is an aggregate, negated with that chance."""
    rules = []
    for _ in range(r.randint(2, 4)):
        head = r.choice([['h1'], ['h2'], ['h3'], ['h1', 'k1'], ['h2', 'k2'], ['h3', 'k1']])
        rules.append((head, body(r.choice([0, 0, 1]))))
    if r.random() < 0.4:
        # q :- not h. leaves h to a choice of the search, and with it the
        # aggregate of h's rule.
        rules.append((['q'], [('atom', r.choice(rules)[0][0], True)]))
    # A constraint ":- not A." makes A hold before any choice.
    constraints = [body(r.choice([0, 0, 1]), 0.55) for _ in range(r.choice([0, 1, 1, 2]))]
    return rules, constraints


def element_lines(v, kind):
    """The rules that decide the element a(v) as `kind` says (every kind
    but 'variable', which the program writes as one rule for all)."""
    if kind == 'fact':
        return ['a(%d).' % v]
    if kind == 'rule':
        return ['a(%d) :- b(%d). b(%d).' % (v, v, v)]
    if kind in ('disjunction', 'forced true'):
        lines = ['a(%d) v na(%d).' % (v, v)]
    elif kind in ('negation', 'forced false'):
        lines = ['a(%d) :- not na(%d). na(%d) :- not a(%d).' % (v, v, v, v)]
    else:
        lines = ['o(%d) v no(%d). a(%d) :- o(%d).' % (v, v, v, v)]
    if kind == 'forced true':
        lines.append(':- na(%d).' % v)
    elif kind == 'forced false':
        lines.append(':- a(%d).' % v)
    return lines


def program_text(p):
    out = []
    variable = []
    for v, kind in p['elements']:
        if kind == 'variable':
            variable.append('e(%d).' % v)
        else:
            out += element_lines(v, kind)
    if variable:
        out.append(' '.join(variable) + ' a(X) :- e(X).')
    agg = p['aggregates']
    for head, body in p['rules']:
        out.append('%s :- %s.' % (' v '.join(head), body_text(body, agg)))
    for body in p['constraints']:
        out.append(':- %s.' % body_text(body, agg))
    for body, w, level in p['weak']:
        out.append(':~ %s. [%d:%d]' % (body_text(body, agg), w, level))
    return '\n'.join(out) + '\n'


def query_text(p):
    if p['query'] == 'a(X)':
        return 'a(X)'
    return ', '.join(('not ' if negated else '') + atom for atom, negated in p['query'])

# -------------------------------------------------------------------- oracle


def certain(p):
    """The facts and the atoms derived from them at grounding."""
    out = set()
    for v, kind in p['elements']:
        if kind == 'fact':
            out.add('a(%d)' % v)
        elif kind == 'rule':
            out |= {'a(%d)' % v, 'b(%d)' % v}
        elif kind == 'variable':
            out |= {'a(%d)' % v, 'e(%d)' % v}
    return out


def lower_sets(p):
    """Every answer set of the elements' rules (before the constraints)."""
    fixed = certain(p)
    open_ = [(v, k) for v, k in p['elements'] if k not in ('fact', 'rule', 'variable')]
    for bits in itertools.product([False, True], repeat=len(open_)):
        m = set(fixed)
        for (v, kind), chosen in zip(open_, bits):
            if kind == 'through':
                m |= {'o(%d)' % v, 'a(%d)' % v} if chosen else {'no(%d)' % v}
            else:
                m.add(('a(%d)' if chosen else 'na(%d)') % v)
        yield m


def answer_sets(p):
    """[(answer set, cost)], the cost a tuple from the highest level down."""
    found = []
    upper = sorted({a for head, _ in p['rules'] for a in head})
    for low in lower_sets(p):
        values = [v for v, _ in p['elements'] if 'a(%d)' % v in low]
        truth = []
        for function, guard in p['aggregates']:
            x = aggregate_value(function, values)
            truth.append(None if x is None else guard_holds(x, guard))

        def holds(lit, m):
            kind, data, negated = lit
            if kind == 'agg':
                return truth[data] is not None and truth[data] != negated
            return (data in m) != negated

        def positive(lit):
            return lit[0] == 'atom' and not lit[2]

        for k in range(len(upper) + 1):
            for chosen in itertools.combinations(upper, k):
                m = low | set(chosen)
                if any(all(holds(l, m) for l in body) and not set(head) & m for head, body in p['rules']):
                    continue
                # The reduct by m: the rules whose other literals hold in m
                # (the aggregates read the elements, the same in m and in
                # its subsets below), with their positive atoms.
                reduct = [(head, [l for l in body if positive(l)]) for head, body in p['rules']
                          if all(positive(l) or holds(l, m) for l in body)]
                minimal = True
                for j in range(k):
                    for sub in itertools.combinations(chosen, j):
                        s = low | set(sub)
                        if all(any(l[1] not in s for l in pos) or set(head) & s for head, pos in reduct):
                            minimal = False
                            break
                    if not minimal:
                        break
                if not minimal:
                    continue
                if any(all(holds(l, m) for l in body) for body in p['constraints']):
                    continue
                if any(('na(%d)' % v in m if kind == 'forced true' else 'a(%d)' % v in m)
                       for v, kind in p['elements'] if kind in ('forced true', 'forced false')):
                    continue
                cost = {}
                for body, w, level in p['weak']:
                    if all(holds(l, m) for l in body):
                        cost[level] = cost.get(level, 0) + w
                found.append((frozenset(m), tuple(cost.get(level, 0) for level in (3, 2, 1))))
    return found


def optimal(p, found):
    if not p['weak'] or not found:
        return {m for m, _ in found}
    best = min(c for _, c in found)
    return {m for m, c in found if c == best}


def query_holds(p, m):
    return all((atom in m) != negated for atom, negated in p['query'])

# ----------------------------------------------------------------- the binary


def atom_set(text):
    inner = text.strip()[1:-1].strip()
    return frozenset(x.strip() for x in inner.split(', ')) if inner else frozenset()


def printed_sets(stdout):
    sets = []
    for line in stdout.splitlines():
        if line.startswith('Best model: '):
            line = line[len('Best model: '):]
        if line.startswith('{') and line.endswith('}'):
            sets.append(atom_set(line))
    return sets


def check_answer_sets(p, found, stdout, options):
    best = optimal(p, found)
    sets = printed_sets(stdout)
    if set(sets) != best or len(sets) != len(set(sets)):
        missing = [sorted(m) for m in best if m not in sets]
        extra = [sorted(m) for m in sets if m not in best]
        return 'answer sets differ: missing %s, unexpected %s' % (missing[:4], extra[:4])
    return None


def check_det(p, found, stdout, options):
    lines = [l for l in stdout.splitlines() if l.strip()]
    if not found:
        return None
    # A program that grounding decides whole is printed as its answer set.
    if len(lines) == 2 and lines[0].startswith('Best model: {') \
            and lines[1].startswith('Cost ([Weight:Level]): '):
        lines = [lines[0][len('Best model: '):]]
    if len(lines) != 1 or not lines[0].startswith('{'):
        return 'not one line of consequences'
    consequences = atom_set(lines[0])
    every = frozenset.intersection(*(m for m, _ in found))
    if not consequences <= every:
        return '%s printed, not true in every answer set' % sorted(consequences - every)
    if not certain(p) <= consequences:
        return '%s true at grounding, not printed' % sorted(certain(p) - consequences)
    return None


def check_query(mode):
    def check(p, found, stdout, options):
        best = optimal(p, found)
        lines = [l for l in stdout.splitlines() if l.strip()]
        if p['query'] == 'a(X)':
            if not found:
                return None if lines == ['No stable model found.'] else 'expected "No stable model found."'
            pick = any if mode == 'brave' else all
            expected = sorted(str(v) for v, _ in p['elements'] if pick('a(%d)' % v in m for m in best))
            return None if sorted(lines) == expected else 'expected the values %s' % expected
        query = query_text(p)
        verdict = (any if mode == 'brave' else all)(query_holds(p, m) for m in best)
        expected = '%s is %sly %s' % (query, mode, 'true' if verdict else 'false')
        if '--witness' in options and verdict == (mode == 'brave'):
            if len(lines) != 1 or not lines[0].startswith(expected + ', evidenced by {'):
                return 'expected "%s, evidenced by" an answer set' % expected
            witness = atom_set(lines[0][len(expected + ', evidenced by '):])
            if witness not in best or query_holds(p, witness) != verdict:
                return 'the witness %s does not show the verdict' % sorted(witness)
            return None
        return None if lines == [expected + '.'] else 'expected "%s."' % expected
    return check


def main():
    args = seed_arguments('0:250')

    def report(seed):
        p = generate(seed)
        text = program_text(p)
        found = answer_sets(p)
        witness = ['--witness'] if seed % 3 == 0 and p['query'] != 'a(X)' else []
        asked = '%s?\n' % query_text(p)
        mode = ['brave', 'cautious'][seed // 2 % 2]
        runs = [(text, ['-OH-'] if seed % 2 else [], check_answer_sets),
                (text, ['-det'], check_det),
                (text + asked, ['-' + mode] + witness, check_query(mode))]
        problems = []
        for program, options, check in runs:
            status, stdout, stderr = solve(args.binary, program, options)
            why = ('time limit' if status is None else 'status %d' % status if status != 0
                   else check(p, found, stdout, options))
            if why:
                problems.append('  %s: %s\n%s%s' % (' '.join(options) or 'default', why, stdout, stderr))
        if not problems:
            return None
        return 'seed %d\n%s%s?\nanswer sets %s\n%s' % (
            seed, text, query_text(p), sorted(sorted(m) for m, _ in found), '\n'.join(problems))

    return run_seeds(args, report)


if __name__ == '__main__':
    sys.exit(main())
