#!/usr/bin/env python3
"""The two secure-check methods on tiny random planning problems against a
brute force over the transition system.

The problems are propositional, in the language K, and made to hold the
laws whose later state grounding decides: fluents that are facts in every
state ("caused g.", "caused g if k." with the fact k of the background
knowledge), facts from the second state on ("caused g after k."), fluents
that nothing causes, "forbidden" and "caused false if" laws over them with
and without an after part, the same as "caused g if not g" (a statement
whose head is negated in its if part is a constraint), laws of the
initial state, "caused false after" and "nonexecutable" (failures), static
rules, effects, nondeterministic effects, inertia and defaults.  The
background knowledge sometimes holds "p v q.", which "forbidden g if p."
reads.

The oracle knows nothing of the translation.  For each answer set of the
background knowledge, the legal initial states are the consistent answer
sets of the initial and static rules that satisfy the static constraints
and those of the initial state.  From a state, the planned actions whose
executable statement holds are executed; the state's raw successors are
the answer sets of the static rules, the effects whose after parts hold,
inertia and defaults, without constraints.  A course of events fails when
a planned action is not executed or a "nonexecutable" or "caused false
after" statement applies (a failure), or when it breaks a constraint after
the initial state (a violation): inconsistency, a static constraint of a
later state, a constraint with an after part.  A plan is secure

  by method 1 when no course of events from a legal initial state has a
    failure, a violation or a goal that does not hold at the end;
  by method 2 when every course of events without a failure and without a
    violation reaches the goal, and none has a failure (a course of events
    with a violation is set aside).

The runs, each with its expectation:
  -FPsoundcheck=1 -FPcompletecheck=2: every optimistic plan secure by a
    method, once, labelled "(secure)" when method 1 finds it secure and
    "(security unknown)" otherwise;
  -FPsec (even seeds) or -FPcheck=2 (odd seeds): the plans of that method;
  -FPsoundcheck=1 -FPopt: every optimistic trajectory once, its plan
    labelled "(secure)" exactly when method 1 finds it secure.

  test_planning_secure.py --binary PATH [--seeds A:B]
"""
import argparse
import collections
import functools
import itertools
import os
import random
import subprocess
import sys
import tempfile

BACKGROUND_FACT = 'k'
BACKGROUND_CHOICE = ('p', 'q')

# ------------------------------------------------------------------ problems
#
# A literal is (name, positive); a condition is a list of (naf, literal)
# whose names are fluents, actions or background atoms.


def lit_text(lit):
    name, positive = lit
    return name if positive else '-' + name


def cond_text(cond):
    return ', '.join(('not ' if naf else '') + lit_text(l) for naf, l in cond)


def generate(seed):
    r = random.Random(seed)
    fluents = ['f%d' % i for i in range(r.randint(2, 4))]
    actions = ['a%d' % i for i in range(r.randint(1, 3))]
    choice = r.random() < 0.4  # "p v q." in the background knowledge
    # The role of each fluent: caused as usual, a fact in every state, a
    # fact from the second state on, or caused by nothing.
    roles = {f: r.choice(['normal', 'normal', 'fact', 'later', 'uncaused']) for f in fluents}
    roles[fluents[0]] = 'normal'
    normal = [f for f in fluents if roles[f] == 'normal']
    decided = [f for f in fluents if roles[f] != 'normal']

    def lit(names):
        return (r.choice(names), r.random() < 0.6)

    def cond(names, count, naf=0.25):
        return [(r.random() < naf, lit(names)) for _ in range(count)]

    def background():
        names = [BACKGROUND_FACT] + (list(BACKGROUND_CHOICE) if choice else [])
        return (r.random() < 0.2, (r.choice(names), True))

    initial, always = [], []
    holding = []  # per decided fluent, a literal that holds in every later state
    for f in fluents:
        role = roles[f]
        sign = r.random() < 0.7
        if role == 'fact':
            always.append(('caused', (f, sign), [(False, (BACKGROUND_FACT, True))] if r.random() < 0.3 else [], []))
        elif role == 'later':
            always.append(('caused', (f, sign), [], [(False, (BACKGROUND_FACT, True))]))
        if role in ('fact', 'later'):
            holding.append(r.choice([(False, (f, sign)), (True, (f, not sign))]))
        elif role == 'uncaused':
            holding.append((True, (f, sign)))
        if role in ('normal', 'later'):
            roll = r.random()
            if roll < 0.3:
                initial.append(('fact', (f, r.random() < 0.6)))
            elif roll < 0.7:
                initial.append(('total', f))
    if r.random() < 0.3:
        initial.append(('rule', lit(normal), cond(fluents, 1)))
    if r.random() < 0.2:
        initial.append(('forbidden', cond(fluents, r.randint(1, 2))))

    effects = []
    for a in actions:
        # The first action is always executable: its choice is a rule that
        # grounding cannot decide, so that the search runs.  (A plan that
        # grounding decides alone is printed without a check, and so
        # without a label.)
        if a == actions[0]:
            always.append(('executable', a, []))
        elif r.random() < 0.85:
            always.append(('executable', a, cond(normal, r.randint(0, 1))))
        if r.random() < 0.15:
            always.append(('nonexecutable', a, cond(normal, 1, naf=0)))
        for _ in range(r.randint(1, 2)):
            roll = r.random()
            effect = lit(normal)
            if roll < 0.6:
                always.append(('caused', effect, [], [(False, (a, True))]))
            elif roll < 0.8:
                always.append(('caused', effect, cond(fluents, 1), [(False, (a, True))]))
            else:
                effect = (effect[0], True)
                always.append(('total', effect[0], [(False, (a, True))]))
            effects.append(effect)
    for f in normal:
        if r.random() < 0.7:
            always.append(('inertial', (f, True)))
        if r.random() < 0.7:
            always.append(('inertial', (f, False)))
    if r.random() < 0.25:
        always.append(('caused', lit(normal), cond(fluents, 1, naf=0), []))
    if r.random() < 0.1:
        always.append(('default', lit(normal)))

    # Constraints, most over a fluent whose value grounding decides, and
    # most of those over a literal that holds in every later state.
    for _ in range(r.randint(1, 3)):
        if holding and r.random() < 0.6:
            if_part = [r.choice(holding)]
        else:
            if_part = cond(decided if decided and r.random() < 0.7 else fluents, 1)
        if r.random() < 0.3:
            if_part += cond(fluents, 1)
        if choice and r.random() < 0.2:
            if_part.append(background())
        after = cond(normal, 1 if r.random() < 0.8 else 2)
        if r.random() < 0.2:
            after.append((False, (r.choice(actions), True)))
        if r.random() < 0.1:
            after.append(background())
        # A constraint of every state also reads a fluent that can change.
        static_if_part = if_part + cond(normal, 1)
        roll = r.random()
        if roll < 0.45:
            always.append(('forbidden', if_part, after, r.random() < 0.5))
        elif roll < 0.6:
            always.append(('forbidden', static_if_part, [], r.random() < 0.5))
        elif roll < 0.8:
            # "caused g if not g, ..." is "forbidden not g, ...".
            naf, (g, sign) = r.choice(holding) if holding and r.random() < 0.5 else (True, lit(fluents))
            if naf:
                if r.random() < 0.7:
                    always.append(('self', (g, sign), if_part[1:], after))
                else:
                    always.append(('self', (g, sign), static_if_part[1:], []))
        else:
            always.append(('caused', None, [], after))
    no_concurrency = r.random() < 0.3
    goal = [(False, r.choice(effects) if r.random() < 0.75 else lit(normal if r.random() < 0.8 else fluents))
            for _ in range(1 if r.random() < 0.75 else 2)]
    return dict(fluents=fluents, actions=actions, choice=choice, initial=initial, always=always,
                no_concurrency=no_concurrency, goal=goal, length=r.randint(1, 3))


def plan_text(p):
    lines = ['fluents: %s' % ' '.join(f + '.' for f in p['fluents']),
             'actions: %s' % ' '.join(a + '.' for a in p['actions'])]
    initial = []
    for item in p['initial']:
        if item[0] == 'fact':
            initial.append('%s.' % lit_text(item[1]))
        elif item[0] == 'total':
            initial.append('total %s.' % item[1])
        elif item[0] == 'rule':
            initial.append('caused %s if %s.' % (lit_text(item[1]), cond_text(item[2])))
        else:
            initial.append('forbidden %s.' % cond_text(item[1]))
    if initial:
        lines.append('initially: ' + ' '.join(initial))
    always = []
    for item in p['always']:
        kind = item[0]
        if kind == 'executable':
            always.append('executable %s%s.' % (item[1], ' if ' + cond_text(item[2]) if item[2] else ''))
        elif kind == 'nonexecutable':
            always.append('nonexecutable %s if %s.' % (item[1], cond_text(item[2])))
        elif kind == 'caused':
            head, if_part, after = item[1:]
            always.append('caused %s%s%s.' % ('false' if head is None else lit_text(head),
                                              ' if ' + cond_text(if_part) if if_part else '',
                                              ' after ' + cond_text(after) if after else ''))
        elif kind == 'total':
            always.append('total %s after %s.' % (item[1], cond_text(item[2])))
        elif kind == 'inertial':
            always.append('inertial %s.' % lit_text(item[1]))
        elif kind == 'default':
            always.append('default %s.' % lit_text(item[1]))
        elif kind == 'forbidden':
            if_part, after, as_caused = item[1:]
            form = 'caused false if %s' if as_caused else 'forbidden %s'
            always.append((form % cond_text(if_part)) + (' after ' + cond_text(after) if after else '') + '.')
        else:
            head, if_part, after = item[1:]
            always.append('caused %s if %s%s.' % (lit_text(head), cond_text([(True, head)] + if_part),
                                                  ' after ' + cond_text(after) if after else ''))
    if p['no_concurrency']:
        always.append('noConcurrency.')
    lines.append('always: ' + '\n        '.join(always))
    lines.append('goal: %s? (%d)' % (cond_text(p['goal']), p['length']))
    return '\n'.join(lines) + '\n'


def background_text(p):
    return '%s.\n' % BACKGROUND_FACT + ('%s v %s.\n' % BACKGROUND_CHOICE if p['choice'] else '')

# -------------------------------------------------------------------- oracle


def holds(cond, context):
    return all((l not in context) if naf else (l in context) for naf, l in cond)


def context(state, performed, background):
    return set(state) | {(a, True) for a in performed} | {(b, True) for b in background}


@functools.lru_cache(maxsize=None)
def answer_sets(rules):
    """The answer sets of rules (head literals, positive body, negative
    body) over fluent literals, inconsistent ones included."""
    universe = sorted({l for head, _, _ in rules for l in head})
    result = []
    for bits in itertools.product((False, True), repeat=len(universe)):
        m = frozenset(l for l, b in zip(universe, bits) if b)
        reduct = [(set(head), set(pos)) for head, pos, neg in rules if not set(neg) & m]

        def model(x):
            return all(head & x for head, pos in reduct if pos <= x)
        if model(m) and not any(model(frozenset(sub)) for k in range(len(m))
                                for sub in itertools.combinations(sorted(m), k)):
            result.append(m)
    return tuple(result)


def constraint_rule(item):
    """A caused statement whose head is negated in its own if part: "caused
    g if not g, c" forbids c without g, a constraint."""
    return item[0] == 'caused' and item[1] is not None and (True, item[1]) in item[2]


class Oracle:
    def __init__(self, p):
        self.p = p
        self.choices = [frozenset([c]) for c in BACKGROUND_CHOICE] if p['choice'] else [frozenset()]

    def rule(self, head, cond, background):
        """A rule whose body is cond over the new state, its background
        literals decided; None when they fail."""
        fluent = [(naf, l) for naf, l in cond if l[0] in self.p['fluents']]
        other = [(naf, l) for naf, l in cond if l[0] not in self.p['fluents']]
        if not holds(other, context((), (), background | {BACKGROUND_FACT})):
            return None
        return (tuple(head), tuple(l for naf, l in fluent if not naf), tuple(l for naf, l in fluent if naf))

    def static_rules(self, background):
        rules = []
        for item in self.p['always']:
            if item[0] == 'caused' and item[1] is not None and not item[3] and not constraint_rule(item):
                rules.append(self.rule([item[1]], item[2], background))
            elif item[0] == 'default':
                l = item[1]
                rules.append(self.rule([l], [(True, (l[0], not l[1]))], background))
        return [x for x in rules if x]

    def constraints(self, background):
        """The constraints as (if part, after part or None for a static one),
        background facts included."""
        result = []
        for item in self.p['always']:
            if item[0] == 'forbidden':
                result.append((item[1], item[2] or None))
            elif item[0] == 'self':
                result.append(([(True, item[1])] + item[2], item[3] or None))
            elif constraint_rule(item):
                result.append((item[2], item[3] or None))
        return result

    def consistent(self, state):
        return not any((f, True) in state and (f, False) in state for f in self.p['fluents'])

    def full(self, state, background):
        return context(state, (), background | {BACKGROUND_FACT})

    def initial_states(self, background):
        rules = self.static_rules(background)
        for item in self.p['initial']:
            if item[0] == 'fact':
                rules.append(((item[1],), (), ()))
            elif item[0] == 'total':
                rules.append((((item[1], True), (item[1], False)), (), ()))
            elif item[0] == 'rule':
                rules.append(self.rule([item[1]], item[2], background))
        rules = tuple(x for x in rules if x)
        initial_constraints = [item[1] for item in self.p['initial'] if item[0] == 'forbidden']
        states = []
        for s in answer_sets(rules):
            c = self.full(s, background)
            if not self.consistent(s) or any(holds(x, c) for x in initial_constraints) or \
                    any(after is None and holds(if_part, c) for if_part, after in self.constraints(background)):
                continue
            states.append(s)
        return states

    def executable(self, state):
        return {item[1] for item in self.p['always'] if item[0] == 'executable' and holds(item[2], state)}

    def failure(self, state, performed, background):
        """A nonexecutable or caused false after statement applies."""
        c = context(state, performed, background | {BACKGROUND_FACT})
        for item in self.p['always']:
            if item[0] == 'nonexecutable' and item[1] in performed and holds(item[2], c):
                return True
            if item[0] == 'caused' and item[1] is None and not item[2] and holds(item[3], c):
                return True
        return False

    def successors(self, state, performed, background):
        """(raw successor, whether it violates a constraint)."""
        before = context(state, performed, background | {BACKGROUND_FACT})
        rules = self.static_rules(background)
        for item in self.p['always']:
            if item[0] == 'caused' and item[1] is not None and item[3] and not constraint_rule(item) and \
                    holds(item[3], before):
                rules.append(self.rule([item[1]], item[2], background))
            elif item[0] == 'total' and holds(item[2], before):
                rules.append((((item[1], True), (item[1], False)), (), ()))
            elif item[0] == 'inertial' and item[1] in state:
                l = item[1]
                rules.append(((l,), (), ((l[0], not l[1]),)))
        rules = tuple(x for x in rules if x)
        for s in answer_sets(rules):
            after = self.full(s, background)
            violated = not self.consistent(s) or any(
                holds(if_part, after) and (a is None or holds(a, before))
                for if_part, a in self.constraints(background))
            yield s, violated

    def action_sets(self, state):
        executable = sorted(self.executable(state))
        sizes = (0, 1) if self.p['no_concurrency'] else range(len(executable) + 1)
        for k in sizes:
            for chosen in itertools.combinations(executable, k):
                yield frozenset(chosen)

    def trajectories(self):
        """Every trajectory that reaches the goal, as (states, action sets)."""
        found = []
        for background in self.choices:
            stack = [((s0,), ()) for s0 in self.initial_states(background)]
            while stack:
                states, plan = stack.pop()
                if len(plan) == self.p['length']:
                    if holds(self.p['goal'], states[-1]):
                        found.append((states, plan))
                    continue
                for chosen in self.action_sets(states[-1]):
                    if self.failure(states[-1], chosen, background):
                        continue
                    for nxt, violated in self.successors(states[-1], chosen, background):
                        if not violated:
                            stack.append((states + (nxt,), plan + (chosen,)))
        return found

    def secure(self, plan, method):
        for background in self.choices:
            stack = [(s0, 0, False, False) for s0 in self.initial_states(background)]
            while stack:
                state, step, failed, violated = stack.pop()
                if step == len(plan):
                    reached = holds(self.p['goal'], state)
                    if failed or (violated or not reached if method == 1 else not violated and not reached):
                        return False
                    continue
                performed = plan[step] & self.executable(state)
                now_failed = failed or performed != plan[step] or self.failure(state, performed, background)
                for nxt, now_violated in self.successors(state, performed, background):
                    stack.append((nxt, step + 1, now_failed, violated or now_violated))
        return True

# ----------------------------------------------------------------- the binary


def run(binary, p, options):
    with tempfile.TemporaryDirectory() as d:
        background = os.path.join(d, 'background.dl')
        problem = os.path.join(d, 'problem.plan')
        with open(background, 'w') as f:
            f.write(background_text(p))
        with open(problem, 'w') as f:
            f.write(plan_text(p))
        return subprocess.run([binary, '-silent', *options, background, problem], capture_output=True,
                              text=True, timeout=120, stdin=subprocess.DEVNULL)


def parse_literals(text):
    text = text.strip()
    if not text or text == '(no action)':
        return frozenset()
    return frozenset((item[1:], False) if item.startswith('-') else (item, True) for item in text.split(', '))


def parse_plan_line(line):
    """(plan, label) of a plan line; the label is '' for "PLAN:"."""
    head, body = line.split(': ', 1)
    label = head[len('PLAN'):].strip()
    plan = tuple(frozenset(a for a, _ in parse_literals(step)) for step in body.split('; ')) if body else ()
    return plan, label


def printed_trajectories(stdout, fluents):
    """(trajectory, label) of each printed plan; the states keep their
    fluents only."""
    found, states, actions = [], [], []
    for line in stdout.splitlines():
        if line.startswith('STATE '):
            literals = parse_literals(line.split(': ', 1)[1] if ': ' in line else '')
            states.append(frozenset(l for l in literals if l[0] in fluents))
        elif line.startswith('ACTIONS: '):
            actions.append(frozenset(a for a, _ in parse_literals(line[len('ACTIONS: '):])))
        elif line.startswith('PLAN'):
            plan, label = parse_plan_line(line)
            if plan != tuple(actions):
                raise ValueError('plan line and actions differ: %r' % line)
            found.append(((tuple(states), plan), label))
            states, actions = [], []
    return found


def show_plan(plan):
    return '; '.join('{%s}' % ','.join(sorted(step)) for step in plan)


def show_item(item):
    """A (plan, label) or ((states, plan), label) pair."""
    shown, label = item
    if len(shown) == 2 and shown[0] and isinstance(shown[0], tuple) and isinstance(shown[1], tuple):
        states, plan = shown
        text = ' '.join('S%d{%s}' % (i, ','.join(sorted(lit_text(l) for l in s))) for i, s in enumerate(states))
        text += ' plan ' + show_plan(plan)
    else:
        text = show_plan(shown)
    return text + (' ' + label if label else '')


def compare(expected, printed):
    """None when the printed items are exactly the expected ones, each once;
    otherwise the difference."""
    if printed is not None and collections.Counter(printed) == collections.Counter(expected):
        return None
    if printed is None:
        return 'no output'
    missing = [t for t in expected if t not in printed]
    extra = [t for t in printed if t not in expected]
    lines = ['missing %d, unexpected %d (of %d expected)' % (len(missing), len(extra), len(expected))]
    lines += ['  missing    ' + show_item(t) for t in missing[:5]]
    lines += ['  unexpected ' + show_item(t) for t in extra[:5]]
    if not missing and not extra:
        lines.append('  duplicates in the output')
    return '\n'.join(lines)


def check_seed(binary, seed, tally):
    """The differences of one seed's runs, as messages."""
    p = generate(seed)
    oracle = Oracle(p)
    found = oracle.trajectories()
    plans = sorted({plan for _, plan in found}, key=show_plan)
    verdict = {plan: (oracle.secure(plan, 1), oracle.secure(plan, 2)) for plan in plans}
    tally['plans'] += len(plans)
    tally['methods differ'] += sum(1 for one, two in verdict.values() if one != two)
    tally['secure'] += sum(1 for one, _ in verdict.values() if one)

    labels = {True: '(secure)', False: '(security unknown)'}
    expectations = [
        (['-FPsoundcheck=1', '-FPcompletecheck=2'],
         [(plan, labels[one]) for plan, (one, two) in verdict.items() if one or two]),
        ([['-FPsec'], ['-FPcheck=2']][seed % 2],
         [(plan, '') for plan, methods in verdict.items() if methods[seed % 2]]),
    ]
    messages = []
    for options, expected in expectations:
        got = run(binary, p, options)
        printed = [parse_plan_line(l) for l in got.stdout.splitlines() if l.startswith('PLAN')] \
            if got.returncode == 0 else None
        difference = compare(expected, printed)
        if difference:
            messages.append('%s disagrees\n%s\n%s' % (' '.join(options), difference, got.stderr))
    got = run(binary, p, ['-FPsoundcheck=1', '-FPopt'])
    printed = printed_trajectories(got.stdout, set(p['fluents'])) if got.returncode == 0 else None
    expected = [(t, '(secure)' if verdict[t[1]][0] else '') for t in found]
    difference = compare(expected, printed)
    if difference:
        messages.append('-FPsoundcheck=1 -FPopt disagrees\n%s\n%s' % (difference, got.stderr))
    return messages


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:200')
    args = ap.parse_args()
    lo, hi = map(int, args.seeds.split(':'))
    failures = 0
    tally = collections.Counter()
    for seed in range(lo, hi):
        messages = check_seed(args.binary, seed, tally)
        if messages:
            failures += 1
            p = generate(seed)
            print('seed %d\n%s%s%s' % (seed, background_text(p), plan_text(p), '\n'.join(messages)))
        if failures >= 5:
            break
    print('%d seeds: %d plans, %d secure by method 1, %d where the methods differ; %d seeds disagree' % (
        hi - lo, tally['plans'], tally['secure'], tally['methods differ'], failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
