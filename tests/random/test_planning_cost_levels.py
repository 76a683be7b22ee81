#!/usr/bin/env python3
"""Optimistic plans of least cost, actions costing at many levels, against
brute force.

Problems are those of test_planning.py in form (K, propositional, the
oracle's transition system and its trajectories are that test's), with
more actions, up to 24, and each action's cost at a level: a number
("a3 costs 5:17."), "time" at a level (the step's number counted from 1),
a cost of 0, or a cost and a level given by a fact of a background file
("a4 costs C:L where pc_a4(C,L)."), with 1 to 24 distinct levels, dense
(1..k) or drawn from 1 to 100000, and costs up to 2147483 (the largest
weight).  Every step holds one action at most, or a few actions may run
together when the problem has few.

The oracle keeps the trajectories of least cost, the sums per level
compared from the highest level down.  With -FPopt, by default and with
-OH- (no lookahead, no kept order of candidates), the printed trajectories
must be exactly those, each once; every "COST:" must list the levels from
1 up to at least the highest one of a non-zero sum, with the sums of the
trajectory's actions ("<>" when no action has a cost instance), and every
action is printed with its own cost and level ("a3:<5:17>"), or alone when
it costs 0.  Every run has a time limit; running out of it is a failure.

  test_planning_cost_levels.py --binary PATH [--seeds A:B] [--keep-going]
"""
import collections
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_planning as planning  # noqa: E402
import test_weak_constraint_levels as levels  # noqa: E402
from seeds import run_seeds, seed_arguments  # noqa: E402

TIME_LIMIT = 60


def draw_levels(r, most):
    k = r.randint(1, most)
    if r.random() < 0.5:
        return list(range(1, k + 1))
    return sorted(r.sample(range(1, levels.LEVEL_LIMIT + 1), k))


def generate(seed):
    """A problem in test_planning's form; costs[a] is (value, level) with
    value a number or 'time', and given[a] is true for a cost read from a
    background fact."""
    r = random.Random(seed)
    fluents = ['f%d' % i for i in range(r.randint(1, 3))]
    many = r.random() < 0.6
    actions = ['a%d' % i for i in range(r.randint(5, 24) if many else r.randint(1, 4))]
    no_concurrency = many or r.random() < 0.4

    def lit():
        return (r.choice(fluents), r.random() < 0.6)

    initial = []
    for f in fluents:
        roll = r.random()
        if roll < 0.35:
            initial.append(('fact', (f, True)))
        elif roll < 0.55:
            initial.append(('fact', (f, False)))
        elif roll < 0.8:
            initial.append(('total', f))
    always = []
    for a in actions:
        if r.random() < 0.85:
            always.append(('executable', a, [(r.random() < 0.2, lit())] if r.random() < 0.3 else []))
        for _ in range(r.randint(1, 2)):
            roll = r.random()
            if roll < 0.7:
                always.append(('effect', lit(), [], [a]))
            elif roll < 0.9:
                always.append(('effect', lit(), [(r.random() < 0.25, lit())], [a]))
            else:
                always.append(('nondet', r.choice(fluents), a))
    for f in fluents:
        always.append(('inertial', (f, True)))
        always.append(('inertial', (f, False)))
    if r.random() < 0.2:
        always.append(('forbidden', [(False, lit()), (False, lit())]))
    goal = [(False, lit()) for _ in range(r.randint(1, 2))]
    length = r.randint(1, 2) if len(actions) > 8 else r.randint(1, 3)
    drawn = draw_levels(r, min(24, len(actions)))
    # Every level is some action's, the others draw theirs at random.
    assigned = drawn + [r.choice(drawn) for _ in range(len(actions) - len(drawn))]
    r.shuffle(assigned)
    costs, given = {}, {}
    for a, level in zip(actions, assigned):
        if r.random() < 0.1:
            continue
        roll = r.random()
        if roll < 0.6:
            value = r.randint(1, 6)
        elif roll < 0.7:
            value = 0
        elif roll < 0.8:
            value = 'time'
        else:
            value = r.choice([2147483, 1000000, 2147482, 7, 1073741])
        costs[a] = (value, level)
        given[a] = value != 'time' and value > 0 and r.random() < 0.25
    return dict(fluents=fluents, actions=actions, initial=initial, always=always,
                no_concurrency=no_concurrency, goal=goal, length=length, costs=costs, given=given)


def texts(p):
    """The planning file and the background file."""
    q = dict(p)
    q['costs'] = {}
    background = []
    for a, (value, level) in p['costs'].items():
        if p['given'][a]:
            q['costs'][a] = 'C:L where pc_%s(C,L)' % a
            background.append('pc_%s(%d,%d).' % (a, value, level))
        else:
            q['costs'][a] = '%s:%d' % (value, level)
    return planning.plan_text(q), '\n'.join(background) + '\n'


def cost(p, plan):
    """Scaled sums by level, non-zero ones only."""
    sums = {}
    for j, step in enumerate(plan):
        for a in step:
            if a in p['costs']:
                value, level = p['costs'][a]
                w = (j + 1 if value == 'time' else value) * 1000
                if w:
                    sums[level] = sums.get(level, 0) + w
    return sums


def least(p, found):
    best = None
    for _, plan in found:
        c = cost(p, plan)
        if best is None or levels.cheaper(c, best):
            best = c
    return [t for t in found if not levels.cheaper(best, cost(p, t[1]))]


def run(binary, plan, background, options):
    with tempfile.TemporaryDirectory() as d:
        paths = [os.path.join(d, 'background.dl'), os.path.join(d, 'problem.plan')]
        for path, text in zip(paths, (background, plan)):
            with open(path, 'w') as f:
                f.write(text)
        try:
            got = subprocess.run([binary, '-silent', *options, *paths], capture_output=True, text=True,
                                 timeout=TIME_LIMIT, stdin=subprocess.DEVNULL)
            return got.returncode, got.stdout, got.stderr
        except subprocess.TimeoutExpired:
            return None, '', 'no end within %d seconds\n' % TIME_LIMIT


def action_texts(p, step, j):
    """How a step's actions print, each with its cost and level."""
    out = set()
    for a in step:
        value, level = p['costs'].get(a, (0, 1))
        value = j + 1 if value == 'time' else value
        out.add('%s:<%d:%d>' % (a, value, level) if value and a in p['costs'] else a)
    return out


def trajectories_printed(stdout):
    """The printed trajectories, as (states, action sets)."""
    found, states, actions = [], [], []
    for line in stdout.splitlines():
        if line.startswith('STATE '):
            states.append(planning.parse_literals(line.split(': ', 1)[1] if ': ' in line else ''))
        elif line.startswith('ACTIONS: '):
            actions.append(frozenset(a for a, _ in planning.parse_literals(line[len('ACTIONS: '):])))
        elif line.startswith('PLAN: '):
            found.append((tuple(states), tuple(actions)))
            states, actions = [], []
    return found


def judge(p, expected, status, stdout):
    if status is None:
        return 'time limit'
    if status != 0:
        return 'status %d' % status
    printed = trajectories_printed(stdout)
    if collections.Counter(printed) != collections.Counter(expected):
        return planning.show_difference(expected, printed)
    plans = [line for line in stdout.splitlines() if line.startswith('PLAN: ')]
    top = max(level for _, level in p['costs'].values()) if p['costs'] else 0
    for line, (_, plan) in zip(plans, printed):
        body, _, cost_text = line[len('PLAN: '):].partition('  COST: ')
        steps = body.split('; ') if body else []
        for j, (text, step) in enumerate(zip(steps, plan)):
            if set(text.split(', ')) != action_texts(p, step, j) and not (text == '(no action)' and not step):
                return 'actions printed as %r at step %d' % (text, j)
        if not p['costs']:
            continue
        if not cost_text and not any(plan):
            continue      # decided at grounding: printed without its cost
        if cost_text == '<>' and not cost(p, plan):
            continue      # no action has a cost instance: no level
        why = levels.check_cost(cost_text, cost(p, plan), top)
        if why:
            return 'COST: ' + why
    return None


def main():
    args = seed_arguments('0:120')

    def report(seed):
        p = generate(seed)
        plan, background = texts(p)
        expected = least(p, planning.trajectories(p))
        problems = []
        for options in (['-FPopt'], ['-FPopt', '-OH-']):
            status, stdout, stderr = run(args.binary, plan, background, options)
            why = judge(p, expected, status, stdout)
            if why:
                problems.append('  %s: %s\n%s%s' % (' '.join(options), why, stdout[:1500], stderr[-1500:]))
        if not problems:
            return None
        count = len({l for _, l in p['costs'].values()})
        return 'seed %d (%d levels):\n%s%s%s' % (seed, count, background, plan, '\n'.join(problems))

    return run_seeds(args, report, 'problems')


if __name__ == '__main__':
    sys.exit(main())
