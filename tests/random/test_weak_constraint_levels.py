#!/usr/bin/env python3
"""Optimal models under weak constraints over many levels, against brute force.

Each program guesses in(i) or out(i) for a few items, in four ways (a ground
disjunction, a ground pair of rules under default negation, and the same two
over facts with variables), derives a few atoms from the guess (rules with
default negation and aggregates over in/1, and heavy(X) for chosen items of
a large weight), rules some guesses out by constraints, and puts weak
constraints on 1 to 24 distinct levels: dense (1..k) or drawn from 1 to
1000 or to 100000.  Their weights run from 0.001 to the largest, 2147483.647, as
written numbers or as values of variables; the weak constraints carry
literals, aggregates, variables bound by facts for the weight and the level
(:~ in(X), cost(X,W,L). [W:L]), a weight equal to the value of a sum
(:~ val(S), #sum{X : in(X)} = S. [S:3]), and bodies that are true at
grounding.  For example:

    item(1..3). wt(1,4). wt(2,9). wt(3,1). cost(2,2147483,7).
    in(1) v out(1).  in(2) :- not out(2). out(2) :- not in(2).
    in(X) v out(X) :- cd(X).  cd(3).
    heavy(X) :- in(X), wt(X,W), W >= 5.
    d1 :- #count{X : in(X)} >= 2, not in(3).
    :~ in(X), cost(X,W,L). [W:L]
    :~ not #max{X : in(X)} <= 2. [1.5:99713]
    :~ d1. [2:1]

The oracle tries every guess, evaluates the derived atoms in their order
(#min and #max over no chosen element have no value: their literal is false,
negated or not), drops the guesses that violate a constraint, sums the
weights of the violated instances per level (exactly: levels keep 64-bit
sums, which no program here can overflow) and keeps the guesses of least
cost, levels compared from the highest down.  The binary's best models must
be those, each once, each with the oracle's cost line (every level from 1
up to at least the highest non-zero one, the non-zero sums equal).

Every program is solved by default, with -OH- (no lookahead: no kept order
of candidates) and with one more option from a list: long --heuristic=
lists of 15 to 32 criteria, most with the cost criteria 7 and 8 (which
order candidates by one value per cost level), -n=1 (one of the best models), -wctrace (each
model reported on the way is an answer set with its cost, each cheaper than
the one before) and options that change the lookahead.  Every eighth seed
draws a larger program, of 10 to 15 items, which the oracle does not
enumerate: its default run and a run with a long --heuristic= list must
print what the run with -OH- prints.  Every run has a time limit; running
out of it is a failure.

  test_weak_constraint_levels.py --binary PATH [--seeds A:B] [--keep-going]
"""
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile

from seeds import run_seeds, seed_arguments

LEVEL_LIMIT = 100000
WEIGHT_LIMIT = 2147483647            # scaled by 1000: 2147483.647 as written
TIME_LIMIT = 60                      # seconds per run

# Criteria that the search accepts (and their reversals, 1000 + i).
CRITERIA = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 29, 30, 31, 33, 34, 37]
KEYED = [0, 2, 4, 6, 9, 10, 11, 14, 15, 16, 21, 29, 30, 31, 33, 34, 37]
FUNCTIONS = ['count', 'sum', 'times', 'min', 'max', 'wsum']


def scaled(text):
    whole, _, fraction = text.partition('.')
    return int(whole) * 1000 + int((fraction + '000')[:3])


def weight_text(w):
    return '%d.%03d' % (w // 1000, w % 1000) if w % 1000 else '%d' % (w // 1000)


def draw_weight(r, integer=False):
    """A scaled weight: small ones most often, so that levels trade off;
    some with decimals, some at or near the limit."""
    roll = r.random()
    if roll < 0.7:
        w = r.randint(1, 6) * 1000
    elif roll < 0.82 and not integer:
        w = r.choice([1, 500, 1500, 2250, 999])
    elif roll < 0.9:
        w = r.choice([2147483, 2147482, 1000000, 1073741]) * 1000
    else:
        w = WEIGHT_LIMIT if not integer else 2147483000
    return w


def draw_levels(r, highest=LEVEL_LIMIT):
    k = r.randint(1, 24)
    if r.random() < 0.5:
        return list(range(1, k + 1))
    levels = set(r.sample(range(1, highest + 1), k))
    if r.random() < 0.2:
        levels.discard(max(levels))
        levels.add(highest)
    return sorted(levels)

# ------------------------------------------------------------------ programs
#
# A literal is (kind, data, negated): ('in', i), ('out', i), ('d', j),
# ('heavy', i), ('fact', i) for item(i), true at grounding, or ('agg',
# (function, guard)) over in/1.  A guard is ('op', op, g) or ('range', lo,
# op1, op2, hi).


def draw_guard(r, function, n):
    top = {'count': n, 'sum': n * (n + 1) // 2, 'times': 24, 'min': n, 'max': n, 'wsum': 20}[function]
    if r.random() < 0.25:
        lo = r.randint(0, top)
        hi = r.randint(lo + 1, top + 2)
        return ('range', lo, r.choice(['<', '<=']), r.choice(['<', '<=']), hi)
    op = r.choice(['<', '<=', '=', '>', '>='])
    return ('op', op, r.randint(1 if op == '<' else 0, top + 1))


def draw_aggregate(r, n):
    function = r.choice(FUNCTIONS)
    return ('agg', (function, draw_guard(r, function, n)), r.random() < 0.3)


def draw_literal(r, n, derived):
    roll = r.random()
    if roll < 0.2:
        return draw_aggregate(r, n)
    if derived and roll < 0.4:
        return ('d', r.randint(1, derived), r.random() < 0.3)
    if roll < 0.48:
        return ('heavy', r.randint(1, n), r.random() < 0.2)
    return (r.choice(['in', 'out']), r.randint(1, n), r.random() < 0.25)


def generate(seed, large=False):
    r = random.Random(seed)
    n = r.randint(10, 15) if large else r.randint(2, 7)
    forms = [r.choice(['disjunction', 'negation', 'disjunction facts', 'negation facts']) for _ in range(n)]
    weights = {i: r.choice([1, 2, 3, 5, 8, 9, 13]) for i in range(1, n + 1)}
    threshold = r.choice([3, 5, 8])
    derived = []
    for j in range(1, r.randint(0, 3) + 1):
        rules = []
        for _ in range(r.choice([1, 1, 2])):
            body = [draw_literal(r, n, j - 1) for _ in range(r.randint(1, 2))]
            rules.append(body)
        derived.append(rules)
    constraints = []
    for _ in range(r.choice([0, 0, 1, 1, 2])):
        constraints.append([draw_literal(r, n, len(derived)) for _ in range(r.randint(1, 2))])
    # Every best model is printed with every level up to the highest: half
    # of the sparse levels, and those of a larger program (which may have
    # many best models), stay below 1000.
    levels = draw_levels(r, 1000 if large or r.random() < 0.5 else LEVEL_LIMIT)
    weak, costs, seen = [], [], set()

    def add(body, w, level):
        key = (frozenset(body), w, level)
        if key not in seen:
            seen.add(key)
            weak.append((body, w, level))
    for level in levels:
        for _ in range(r.choice([1, 1, 2, 3])):
            roll = r.random()
            if roll < 0.2:
                costs.append((r.randint(1, n), draw_weight(r, integer=True), level))
            elif roll < 0.3:
                # True at grounding: the weight is in every model's cost.
                add([('fact', r.randint(1, n), False)], draw_weight(r), level)
            elif roll < 0.4:
                add([draw_aggregate(r, n)], draw_weight(r), level)
            else:
                body = [draw_literal(r, n, len(derived)) for _ in range(r.randint(1, 2))]
                add(body, draw_weight(r), level)
    # Costs given by facts share one weak constraint; one fact per item and level.
    costs = sorted({(i, l): (i, w, l) for i, w, l in costs}.values())
    sum_level = r.choice(levels) if r.random() < 0.3 else None
    heavy_level = r.choice(levels) if r.random() < 0.3 else None
    return dict(n=n, forms=forms, weights=weights, threshold=threshold, derived=derived,
                constraints=constraints, weak=weak, costs=costs, sum_level=sum_level,
                heavy_level=heavy_level)


def guard_text(inner, guard):
    if guard[0] == 'op':
        return '%s %s %d' % (inner, guard[1], guard[2])
    _, lo, op1, op2, hi = guard
    return '%d %s %s %s %d' % (lo, op1, inner, op2, hi)


def literal_text(lit, variable='X'):
    """A literal's text; an aggregate aggregates over the variable given
    (two aggregates of one body need two)."""
    kind, data, negated = lit
    if kind == 'agg':
        function, guard = data
        if function == 'wsum':
            inner = '#sum{W%s,%s : in(%s), wt(%s,W%s)}' % ((variable,) * 5)
        else:
            inner = '#%s{%s : in(%s)}' % (function, variable, variable)
        text = guard_text(inner, guard)
    elif kind == 'd':
        text = 'd%d' % data
    elif kind == 'fact':
        text = 'item(%d)' % data
    else:
        text = '%s(%d)' % (kind, data)
    return 'not ' + text if negated else text


def body_text(body):
    return ', '.join(literal_text(lit, 'XYZ'[k]) for k, lit in enumerate(body))


def program_text(p):
    n = p['n']
    out = ['item(1..%d).' % n, ' '.join('wt(%d,%d).' % (i, w) for i, w in sorted(p['weights'].items()))]
    for i, form in enumerate(p['forms'], 1):
        if form == 'disjunction':
            out.append('in(%d) v out(%d).' % (i, i))
        elif form == 'negation':
            out.append('in(%d) :- not out(%d). out(%d) :- not in(%d).' % (i, i, i, i))
        elif form == 'disjunction facts':
            out.append('cd(%d).' % i)
        else:
            out.append('cn(%d).' % i)
    if 'disjunction facts' in p['forms']:
        out.append('in(X) v out(X) :- cd(X).')
    if 'negation facts' in p['forms']:
        out.append('in(X) :- cn(X), not out(X). out(X) :- cn(X), not in(X).')
    out.append('heavy(X) :- in(X), wt(X,W), W >= %d.' % p['threshold'])
    for j, rules in enumerate(p['derived'], 1):
        for body in rules:
            out.append('d%d :- %s.' % (j, body_text(body)))
    for body in p['constraints']:
        out.append(':- %s.' % body_text(body))
    for body, w, level in p['weak']:
        out.append(':~ %s. [%s:%d]' % (body_text(body), weight_text(w), level))
    if p['costs']:
        out.append(' '.join('cost(%d,%d,%d).' % (i, w // 1000, l) for i, w, l in p['costs']))
        out.append(':~ in(X), cost(X,W,L). [W:L]')
    if p['sum_level']:
        out.append('val(0..%d).' % (n * (n + 1) // 2))
        out.append(':~ val(S), #sum{X : in(X)} = S. [S:%d]' % p['sum_level'])
    if p['heavy_level']:
        out.append(':~ heavy(X), wt(X,W). [W:%d]' % p['heavy_level'])
    return '\n'.join(out) + '\n'

# -------------------------------------------------------------------- oracle


def aggregate_value(function, chosen, weights):
    if function == 'count':
        return len(chosen)
    if function == 'sum':
        return sum(chosen)
    if function == 'wsum':
        return sum(weights[i] for i in chosen)
    if function == 'times':
        product = 1
        for i in chosen:
            product *= i
        return product
    if not chosen:
        return None
    return min(chosen) if function == 'min' else max(chosen)


def guard_holds(x, guard):
    if guard[0] == 'op':
        op, g = guard[1], guard[2]
        return {'<': x < g, '<=': x <= g, '=': x == g, '>': x > g, '>=': x >= g}[op]
    _, lo, op1, op2, hi = guard
    return (lo < x if op1 == '<' else lo <= x) and (x < hi if op2 == '<' else x <= hi)


def literal_holds(lit, model, chosen, weights):
    kind, data, negated = lit
    if kind == 'agg':
        x = aggregate_value(data[0], chosen, weights)
        return x is not None and guard_holds(x, data[1]) != negated
    if kind == 'fact':
        return not negated
    return (literal_text((kind, data, False)) in model) != negated


def models(p):
    """Every answer set with its cost (level -> scaled sum, non-zero sums)."""
    n, weights = p['n'], p['weights']
    facts = {'item(%d)' % i for i in range(1, n + 1)} | {'wt(%d,%d)' % iw for iw in weights.items()}
    facts |= {'cd(%d)' % i for i, f in enumerate(p['forms'], 1) if f == 'disjunction facts'}
    facts |= {'cn(%d)' % i for i, f in enumerate(p['forms'], 1) if f == 'negation facts'}
    facts |= {'cost(%d,%d,%d)' % (i, w // 1000, l) for i, w, l in p['costs']}
    if p['sum_level']:
        facts |= {'val(%d)' % s for s in range(n * (n + 1) // 2 + 1)}
    found = []
    for guess in itertools.product([False, True], repeat=n):
        chosen = [i for i, g in zip(range(1, n + 1), guess) if g]
        model = set(facts)
        model |= {('in(%d)' if g else 'out(%d)') % i for i, g in zip(range(1, n + 1), guess)}
        model |= {'heavy(%d)' % i for i in chosen if weights[i] >= p['threshold']}
        for j, rules in enumerate(p['derived'], 1):
            if any(all(literal_holds(lit, model, chosen, weights) for lit in body) for body in rules):
                model.add('d%d' % j)
        if any(all(literal_holds(lit, model, chosen, weights) for lit in body) for body in p['constraints']):
            continue
        cost = {}

        def pay(w, level):
            if w:
                cost[level] = cost.get(level, 0) + w
        for body, w, level in p['weak']:
            if all(literal_holds(lit, model, chosen, weights) for lit in body):
                pay(w, level)
        for i, w, level in p['costs']:
            if i in chosen:
                pay(w, level)
        if p['sum_level']:
            pay(sum(chosen) * 1000, p['sum_level'])
        if p['heavy_level']:
            for i in chosen:
                if weights[i] >= p['threshold']:
                    pay(weights[i] * 1000, p['heavy_level'])
        found.append((frozenset(model), cost))
    return found


def order(cost):
    return tuple((level, cost[level]) for level in sorted(cost, reverse=True))


def cheaper(a, b):
    """Whether cost a is below cost b, levels compared from the highest."""
    for level in sorted(set(a) | set(b), reverse=True):
        if a.get(level, 0) != b.get(level, 0):
            return a.get(level, 0) < b.get(level, 0)
    return False


def optimal(found):
    best = None
    for _, cost in found:
        if best is None or cheaper(cost, best):
            best = cost
    return {m for m, c in found if not cheaper(best, c)}, best

# ----------------------------------------------------------------- the binary

ENTRY = re.compile(r'\[(\d+(?:\.\d{3})?):(\d+)\]')


def solve(binary, text, options):
    """(status, stdout, stderr); status None when the time limit ran out."""
    with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        got = subprocess.run([binary, '-silent', *options, path], capture_output=True, text=True,
                             timeout=TIME_LIMIT, stdin=subprocess.DEVNULL)
        return got.returncode, got.stdout, got.stderr
    except subprocess.TimeoutExpired:
        return None, '', 'no end within %d seconds\n' % TIME_LIMIT
    finally:
        os.unlink(path)


def parse_cost(text):
    """The non-zero sums of a cost text by level."""
    return {int(l): scaled(w) for w, l in ENTRY.findall(text) if scaled(w)}


def cost_text(sums, highest):
    """The cost line's text of the sums over the levels 1 to highest."""
    if not highest:
        return '<0>'
    parts, done = [], 0
    for level in sorted(l for l in sums if l <= highest) + [highest + 1]:
        parts.append(','.join(map('[0:{}]'.format, range(done + 1, level))))
        if level <= highest:
            parts.append('[%s:%d]' % (weight_text(sums[level]), level))
        done = level
    return '<' + ','.join(part for part in parts if part) + '>'


def printed(stdout):
    """[(kind, model, cost text)] with kind 'best' or 'trace'."""
    result, pending = [], None
    for line in stdout.splitlines():
        for prefix, kind in (('Best model: ', 'best'), ('Current model [maybe not optimal]: ', 'trace')):
            if line.startswith(prefix):
                inner = line[len(prefix):].strip()[1:-1].strip()
                pending = (kind, frozenset(x.strip() for x in inner.split(', ')) if inner else frozenset())
        if line.startswith('Cost ([Weight:Level]): ') and pending:
            result.append(pending + (line[len('Cost ([Weight:Level]): '):],))
            pending = None
    if pending:
        result.append(pending + (None,))
    return result


def check_cost(text, expected, top, known={}):
    """Why a printed cost text is not the expected cost, the levels from 1
    up to at least the highest one with a non-zero sum; None when it is.
    (A line lists up to 100000 levels, and the best models of a program
    share theirs: each text is judged once.)"""
    if text is None:
        return 'no cost line'
    key = (text, tuple(sorted(expected.items())), top)
    if key not in known:
        last = text[text.rfind(':') + 1:-2]
        highest = int(last) if text.endswith(']>') and last.isdigit() else 0
        if highest < max(expected, default=0) or highest > top or text != cost_text(expected, highest):
            known[key] = 'cost %s, expected %s over the levels 1 to %d at most' % (
                order(parse_cost(text)), order(expected), top)
        else:
            known[key] = None
    return known[key]


def judge(p, found, options, status, stdout):
    """Why the output of one run is wrong; None when it is right."""
    if status is None:
        return 'time limit'
    if status != 0:
        return 'status %d' % status
    top = max([l for _, _, l in p['weak']] + [l for _, _, l in p['costs']]
              + [p['sum_level'] or 0, p['heavy_level'] or 0])
    best_models, best = optimal(found)
    cost_of = {m: c for m, c in found}
    runs = printed(stdout)
    best_printed = [(m, c) for kind, m, c in runs if kind == 'best']
    if not found:
        return 'printed a model of a program without one' if runs else None
    if '-n=1' in options:
        if len(best_printed) != 1 or best_printed[0][0] not in best_models:
            return 'not one best model'
    elif sorted(map(sorted, (m for m, _ in best_printed))) != sorted(map(sorted, best_models)):
        missing = [sorted(m) for m in best_models if m not in {m for m, _ in best_printed}]
        extra = [sorted(m) for m, _ in best_printed if m not in best_models]
        return 'best models differ: missing %s, unexpected %s' % (missing[:3], extra[:3])
    for m, c in best_printed:
        why = check_cost(c, best, top)
        if why:
            return why
    before = None
    for kind, m, c in runs:
        if kind == 'trace':
            if m not in cost_of:
                return 'reported %s, which is no answer set' % sorted(m)
            why = check_cost(c, cost_of[m], top)
            if why:
                return 'reported model: ' + why
            if before is not None and not cheaper(cost_of[m], before):
                return 'a reported model is not cheaper than the one before'
            before = cost_of[m]
    return None


def long_heuristic(r):
    """A --heuristic= list of 15 to 32 criteria, most often with the cost
    criteria among them; half of the lists hold only criteria that the
    candidate order keeps values of (one value each, the cost criteria one
    per level)."""
    count = r.choice([15, 16, 17, 18, 20, 24, 32])
    pool = KEYED if r.random() < 0.5 else CRITERIA
    chosen = [r.choice(pool) for _ in range(count)]
    if r.random() < 0.7:
        chosen[:2] = [7, 8]
        r.shuffle(chosen)
    return '--heuristic=' + ','.join(str(c + 1000 if r.random() < 0.2 else c) for c in chosen)


def third_option(seed):
    r = random.Random(seed * 7 + 3)
    kind = seed % 6
    if kind in (0, 1):
        return (long_heuristic(r),)
    return [('-n=1',), ('-wctrace',), ('--nocomplpt',), ('--ptcache=1',)][kind - 2]


def printed_answer(stdout):
    """The best models with their cost texts, as a set (for comparing runs)."""
    return {(m, c) for kind, m, c in printed(stdout) if kind == 'best'}


def main():
    args = seed_arguments('0:200')

    def report(seed):
        large = seed % 8 == 7
        p = generate(seed, large)
        text = program_text(p)
        problems = []
        if large:
            reference = solve(args.binary, text, ['-OH-'])
            if reference[0] != 0:
                problems.append(('-OH-', 'status %s' % reference[0], reference))
            else:
                for options in ([], [long_heuristic(random.Random(seed))]):
                    got = solve(args.binary, text, options)
                    if got[0] != 0 or printed_answer(got[1]) != printed_answer(reference[1]):
                        problems.append((' '.join(options) or 'default', 'differs from -OH-' if got[0] == 0
                                         else 'status %s' % got[0], got))
        else:
            found = models(p)
            for options in ([], ['-OH-'], list(third_option(seed))):
                got = solve(args.binary, text, options)
                why = judge(p, found, options, got[0], got[1])
                if why:
                    problems.append((' '.join(options) or 'default', why, got))
        if not problems:
            return None
        levels = len({l for _, _, l in p['weak']} | {l for _, _, l in p['costs']})
        lines = ['seed %d (%d levels):\n%s' % (seed, levels, text)]
        for options, why, (status, stdout, stderr) in problems:
            lines.append('  %s: %s\n%s%s' % (options, why, stdout[:2000], stderr[-2000:]))
        return '\n'.join(lines)

    return run_seeds(args, report)


if __name__ == '__main__':
    sys.exit(main())
