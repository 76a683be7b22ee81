#!/usr/bin/env python3
"""Plans of tiny random planning problems against a brute-force oracle.

Problems are propositional, in the language K: two or three fluents, one to
three actions, an initial state with facts and open fluents ("total"),
executable and nonexecutable statements, direct and conditional effects,
nondeterministic effects ("total f after a"), static rules, inertia,
defaults, sometimes "noConcurrency", and a goal of one or two literals with
a plan length of 1 to 3, and sometimes action costs.

The oracle knows nothing of the translation.  It reads the statements as
the transition system they describe: the legal initial states are the
answer sets of the initial-state rules with the static ones; an action set
is executable in a state when each of its actions has an executable
statement that holds there and no nonexecutable statement applies; the
successors of a state under an action set are the consistent answer sets of
the rules whose after parts hold, together with the static rules and the
constraints.  Answer sets are found by enumerating every set of literals
and keeping the minimal models of the reduct.

  optimistic (-FPopt): every answer set printed is one trajectory that
    reaches the goal; the printed trajectories must be exactly the
    oracle's (with action costs: those of least cost, with that cost),
    each once;
  secure (-FPsec, and -FPcheck=2 on odd seeds): the printed plans must be exactly
    those optimistic plans that reach the goal whatever the initial state
    and the nondeterministic effects, with every action executable when its
    turn comes; each printed once.
Problems for the secure runs give every state a successor under every
action set and have no constraints on later states: where a step has no
successor, or a later state violates a constraint, the check methods
decide by the form the ground program takes (a rule "f :- not f, a" may
reach the check as the constraint ":- a, not f").

  test_planning.py --binary PATH [--seeds A:B]
"""
import argparse
import collections
import itertools
import os
import random
import subprocess
import sys
import tempfile

# ------------------------------------------------------------------ problems


def lit_text(lit):
    name, positive = lit
    return name if positive else '-' + name


def lits_text(lits):
    return ', '.join(('not ' if naf else '') + lit_text(l) for naf, l in lits)


def generate(seed, secure_kind):
    """A random problem.  For the secure runs (secure_kind) every state has
    a successor under every action set and no constraint speaks of a later
    state: no static rules and constraints, effects of one sign per fluent,
    conditional effects with positive conditions only."""
    r = random.Random(seed)
    fluents = ['f%d' % i for i in range(r.randint(2, 3))]
    actions = ['a%d' % i for i in range(r.randint(1, 3))]
    sign = {f: r.random() < 0.6 for f in fluents}

    def lit():
        return (r.choice(fluents), r.random() < 0.6)

    def effect_lit():
        f = r.choice(fluents)
        return (f, sign[f]) if secure_kind else (f, r.random() < 0.6)

    def cond(count, naf=True):
        return [(naf and r.random() < 0.25, lit()) for _ in range(count)]

    initial = []  # ('fact', lit) | ('total', f) | ('if', lit, cond)
    for f in fluents:
        roll = r.random()
        if roll < 0.35:
            initial.append(('fact', (f, True)))
        elif roll < 0.55:
            initial.append(('fact', (f, False)))
        elif roll < 0.8:
            initial.append(('total', f))
    if r.random() < 0.3:
        initial.append(('if', lit(), cond(1)))

    always = []
    for a in actions:
        if r.random() < 0.8:
            always.append(('executable', a, cond(r.randint(0, 1))))
        if r.random() < 0.25:
            always.append(('nonexecutable', a, cond(1, naf=False)))
        for _ in range(r.randint(1, 2)):
            roll = r.random()
            if roll < 0.6:
                always.append(('effect', effect_lit(), [], [a] + ([] if r.random() < 0.8 else [r.choice(actions)])))
            elif roll < 0.8:
                always.append(('effect', effect_lit(), cond(1, naf=not secure_kind), [a]))
            else:
                always.append(('nondet', r.choice(fluents), a))
    if r.random() < 0.5:
        always.append(('inertial', (r.choice(fluents), True)))
        if r.random() < 0.5:
            always.append(('inertial', (r.choice(fluents), False)))
    else:
        for f in fluents:
            always.append(('inertial', (f, True)))
            always.append(('inertial', (f, False)))
    if not secure_kind and r.random() < 0.2:
        always.append(('static', lit(), cond(1)))
    if r.random() < 0.15:
        always.append(('default', effect_lit()))
    if not secure_kind and r.random() < 0.3:
        always.append(('forbidden', cond(2, naf=False)))
    no_concurrency = r.random() < 0.3
    goal = [(False, lit()) for _ in range(r.randint(1, 2))]
    length = r.randint(1, 3)
    costs = {}
    if not secure_kind and r.random() < 0.3:
        for a in actions:
            if r.random() < 0.7:
                costs[a] = 'time' if r.random() < 0.3 else r.randint(0, 3)
    return dict(fluents=fluents, actions=actions, initial=initial, always=always,
                no_concurrency=no_concurrency, goal=goal, length=length, costs=costs)


def plan_text(p):
    lines = ['fluents: %s.' % ' '.join(f + '.' for f in p['fluents'])[:-1],
             'actions: %s' % ' '.join(a + (' costs %s.' % p['costs'][a] if a in p['costs'] else '.')
                                     for a in p['actions'])]
    init = []
    for item in p['initial']:
        if item[0] == 'fact':
            init.append('%s.' % lit_text(item[1]))
        elif item[0] == 'total':
            init.append('total %s.' % item[1])
        else:
            init.append('caused %s if %s.' % (lit_text(item[1]), lits_text(item[2])))
    if init:
        lines.append('initially: ' + ' '.join(init))
    always = []
    for item in p['always']:
        kind = item[0]
        if kind == 'executable':
            always.append('executable %s%s.' % (item[1], ' if ' + lits_text(item[2]) if item[2] else ''))
        elif kind == 'nonexecutable':
            always.append('nonexecutable %s if %s.' % (item[1], lits_text(item[2])))
        elif kind == 'effect':
            always.append('caused %s%s after %s.' % (
                lit_text(item[1]), ' if ' + lits_text(item[2]) if item[2] else '', ', '.join(item[3])))
        elif kind == 'nondet':
            always.append('total %s after %s.' % (item[1], item[2]))
        elif kind == 'inertial':
            always.append('inertial %s.' % lit_text(item[1]))
        elif kind == 'static':
            always.append('caused %s if %s.' % (lit_text(item[1]), lits_text(item[2])))
        elif kind == 'default':
            always.append('default %s.' % lit_text(item[1]))
        elif kind == 'forbidden':
            always.append('forbidden %s.' % lits_text(item[1]))
    if p['no_concurrency']:
        always.append('noConcurrency.')
    if always:
        lines.append('always: ' + '\n        '.join(always))
    lines.append('goal: %s? (%d)' % (lits_text(p['goal']), p['length']))
    return '\n'.join(lines) + '\n'

# -------------------------------------------------------------------- oracle


def complement(l):
    return (l[0], not l[1])


def holds(conditions, literals):
    """Fluent conditions (naf, literal) against a set of literals."""
    return all((l not in literals) if naf else (l in literals) for naf, l in conditions)


def answer_sets(fluents, rules, constraints):
    """Consistent answer sets over the fluent literals.  A rule is (head
    literals, positive body, negative body); a constraint (positive,
    negative)."""
    universe = [(f, s) for f in fluents for s in (True, False)]
    result = []
    for bits in itertools.product((False, True), repeat=len(universe)):
        m = frozenset(l for l, b in zip(universe, bits) if b)
        reduct = [(h, pos) for h, pos, neg in rules if not (set(neg) & m)]

        def model(x):
            return all(set(h) & x for h, pos in reduct if set(pos) <= x)
        if not model(m):
            continue
        minimal = True
        for k in range(len(m)):
            for sub in itertools.combinations(sorted(m), k):
                if model(frozenset(sub)):
                    minimal = False
                    break
            if not minimal:
                break
        if not minimal:
            continue
        if any((f, True) in m and (f, False) in m for f in fluents):
            continue
        if any(set(pos) <= m and not (set(neg) & m) for pos, neg in constraints):
            continue
        result.append(m)
    return result


def split(conditions):
    return ([l for naf, l in conditions if not naf], [l for naf, l in conditions if naf])


def static_rules(p):
    rules, constraints = [], []
    for item in p['always']:
        if item[0] == 'static':
            pos, neg = split(item[2])
            rules.append(([item[1]], pos, neg))
        elif item[0] == 'default':
            rules.append(([item[1]], [], [complement(item[1])]))
        elif item[0] == 'forbidden':
            constraints.append(split(item[1]))
    return rules, constraints


def initial_states(p):
    rules, constraints = static_rules(p)
    for item in p['initial']:
        if item[0] == 'fact':
            rules.append(([item[1]], [], []))
        elif item[0] == 'total':
            rules.append(([(item[1], True), (item[1], False)], [], []))
        else:
            pos, neg = split(item[2])
            rules.append(([item[1]], pos, neg))
    return answer_sets(p['fluents'], rules, constraints)


def executable_actions(p, state):
    return {item[1] for item in p['always'] if item[0] == 'executable' and holds(item[2], state)}


def nonexecutable_applies(p, state, performed):
    return any(item[0] == 'nonexecutable' and item[1] in performed and holds(item[2], state)
               for item in p['always'])


def successors(p, state, performed):
    rules, constraints = static_rules(p)
    for item in p['always']:
        kind = item[0]
        if kind == 'effect' and all(a in performed for a in item[3]):
            pos, neg = split(item[2])
            rules.append(([item[1]], pos, neg))
        elif kind == 'nondet' and item[2] in performed:
            rules.append(([(item[1], True), (item[1], False)], [], []))
        elif kind == 'inertial' and item[1] in state:
            rules.append(([item[1]], [], [complement(item[1])]))
    return answer_sets(p['fluents'], rules, constraints)


def action_sets(p, state):
    executable = sorted(executable_actions(p, state))
    sizes = (0, 1) if p['no_concurrency'] else range(len(executable) + 1)
    for k in sizes:
        for chosen in itertools.combinations(executable, k):
            yield frozenset(chosen)


def goal_holds(p, state):
    return holds(p['goal'], state)


def cost(p, plan):
    """An action costs its value at every step it is executed at; "time"
    costs j + 1 at time j."""
    total = 0
    for j, step in enumerate(plan):
        for a in step:
            if a in p['costs']:
                total += j + 1 if p['costs'][a] == 'time' else p['costs'][a]
    return total


def optimal(p, found):
    """With action costs only the trajectories of least cost are plans."""
    if not p['costs'] or not found:
        return found
    best = min(cost(p, plan) for _, plan in found)
    return [t for t in found if cost(p, t[1]) == best]


def trajectories(p):
    """Every trajectory of the plan length that reaches the goal, as
    (states, action sets)."""
    found = []
    stack = [((s0,), ()) for s0 in initial_states(p)]
    while stack:
        states, plan = stack.pop()
        if len(plan) == p['length']:
            if goal_holds(p, states[-1]):
                found.append((states, plan))
            continue
        state = states[-1]
        for chosen in action_sets(p, state):
            if nonexecutable_applies(p, state, chosen):
                continue
            for nxt in successors(p, state, chosen):
                stack.append((states + (nxt,), plan + (chosen,)))
    return found


def secure(p, plan):
    """No course of events under the plan fails: every planned action is
    executable at its step, no nonexecutable statement applies, and the
    goal holds at the end."""
    stack = [(s0, 0, False) for s0 in initial_states(p)]
    while stack:
        state, step, failed = stack.pop()
        if step == len(plan):
            if failed or not goal_holds(p, state):
                return False
            continue
        planned = plan[step]
        performed = planned & executable_actions(p, state)
        failed = failed or performed != planned or nonexecutable_applies(p, state, performed)
        for nxt in successors(p, state, performed):
            stack.append((nxt, step + 1, failed))
    return True

# ----------------------------------------------------------------- the binary


def run(binary, text, options):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'problem.plan')
        with open(path, 'w') as f:
            f.write(text)
        return subprocess.run([binary, '-silent', *options, path], capture_output=True, text=True,
                              timeout=120, stdin=subprocess.DEVNULL)


def parse_literals(text):
    text = text.strip()
    if not text or text == '(no action)':
        return frozenset()
    result = set()
    for item in text.split(', '):
        item = item.split(':')[0]  # an action's cost
        result.add((item[1:], False) if item.startswith('-') else (item, True))
    return frozenset(result)


def parse_plan(line):
    body = line[len('PLAN: '):].split('  COST: ')[0]
    if not body:
        return ()
    return tuple(frozenset(a for a, _ in parse_literals(step)) for step in body.split('; '))


def printed_trajectories(stdout, costs):
    """The trajectories printed; their "COST" values go to costs."""
    found, states, actions = [], [], []
    for line in stdout.splitlines():
        if line.startswith('STATE '):
            states.append(parse_literals(line.split(': ', 1)[1] if ': ' in line else ''))
        elif line.startswith('ACTIONS: '):
            actions.append(frozenset(a for a, _ in parse_literals(line[len('ACTIONS: '):])))
        elif line.startswith('PLAN: '):
            found.append((tuple(states), tuple(actions)))
            if parse_plan(line) != tuple(actions):
                raise ValueError('plan line and actions differ: %r' % line)
            costs.append(int(line.split('  COST: ')[1]) if '  COST: ' in line else None)
            states, actions = [], []
    return found


def show_trajectory(item):
    if item and isinstance(item[0], tuple) and item[0] and isinstance(item[0][0], frozenset) \
            and len(item) == 2 and isinstance(item[1], tuple):
        states, actions = item
        text = []
        for i, state in enumerate(states):
            text.append('S%d{%s}' % (i, ','.join(sorted(lit_text(l) for l in state))))
            if i < len(actions):
                text.append('A{%s}' % ','.join(sorted(actions[i])))
        return ' '.join(text)
    return '; '.join('{%s}' % ','.join(sorted(step)) for step in item)


def show_difference(expected, printed, wrong_cost=(), problem=None):
    if printed is None:
        return 'no output'
    missing = [t for t in expected if t not in printed]
    extra = [t for t in printed if t not in expected]
    lines = ['missing %d, unexpected %d (of %d expected)' % (len(missing), len(extra), len(expected))]
    lines += ['  missing    ' + show_trajectory(t) for t in missing[:5]]
    lines += ['  unexpected ' + show_trajectory(t) for t in extra[:5]]
    lines += ['  cost %s, expected %d: %s' % (c, cost(problem, t[1]), show_trajectory(t)) for t, c in wrong_cost[:5]]
    if not missing and not extra and not wrong_cost:
        lines.append('  duplicates in the output')
    return '\n'.join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:120')
    args = ap.parse_args()
    lo, hi = map(int, args.seeds.split(':'))
    failures = 0
    for seed in range(lo, hi):
        # Optimistic plans, constraints on later states included.
        p = generate(seed, secure_kind=False)
        text = plan_text(p)
        expected = optimal(p, trajectories(p))
        got = run(args.binary, text, ['-FPopt'])
        costs = []
        printed = printed_trajectories(got.stdout, costs) if got.returncode == 0 else None
        # A plan that grounding decides alone (no search ran) is printed
        # without its cost; it executes no action, so it costs 0.
        wrong_cost = [(t, c) for t, c in zip(printed or [], costs)
                      if p['costs'] and (0 if c is None else c) != cost(p, t[1])]
        if printed is None or collections.Counter(printed) != collections.Counter(expected) or wrong_cost:
            failures += 1
            print('seed %d -FPopt disagrees\n%s%s\n%s' % (
                seed, text, show_difference(expected, printed, wrong_cost, p), got.stderr))
        # Secure plans.
        p = generate(seed, secure_kind=True)
        text = plan_text(p)
        plans = {plan for _, plan in trajectories(p)}
        expected_plans = [plan for plan in plans if secure(p, plan)]
        # The two check methods agree on these problems; each seed runs one.
        for options in ([['-FPsec'], ['-FPcheck=2']][seed % 2],):
            got = run(args.binary, text, options)
            lines = [l for l in got.stdout.splitlines() if l.startswith('PLAN')]
            printed = [parse_plan(l) for l in lines] if got.returncode == 0 else None
            if printed is None or collections.Counter(printed) != collections.Counter(expected_plans):
                failures += 1
                print('seed %d %s disagrees\n%s%s\n%s' % (
                    seed, ' '.join(options), text, show_difference(expected_plans, printed), got.stderr))
        if failures >= 5:
            break
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
