#!/usr/bin/env python3
"""Going back over levels after a conflict changes nothing a run prints.

After a conflict the search goes back straight to the deepest level whose
choice the conflict rests on.  The levels it skips must hold no answer set,
so the answer sets, verdicts and optimal models must come out exactly as
with the search that goes back one level at a time (the switch
OSTREL_CHRONOLOGICAL_SEARCH), in the same order.  Each program is run three
ways under several search options:
  - as it is, compared byte for byte with the run going back one level at a
    time;
  - with OSTREL_VERIFY_BACKJUMPS, where the search explores every level a
    jump would skip and stops the process (an abort) if one holds an answer
    set: this tests the reasons the jumps rest on.
The programs: random disjunctive programs with constraints and weak
constraints of our own (choices independent of a core that often fails,
so that jumps happen), the same with atoms reached only through each other
(failures that rest on the support check), the same with head cycles whose
candidates the model checker rejects (failures that rest on the unfounded
set it found; these enumerate at most CYCLE_MODELS answer sets), the same
with loops that only the closing of a candidate makes false (closing
conflicts, and rejections whose unfounded set the closing keeps unfounded),
and, when
the shared test tools are found, the random programs of every kind of
difftest.py.  The test also checks that jumps did happen: on some program
"-stats" counts fewer choice points, and on some program with head cycles
fewer re-checks of a rejected candidate's unfounded set on the way back.

The two switches are read only by the tests' executable ostrel-search-test
(`ostrel` with them); the shipped programs read no environment variable.

  test_backjumping.py --binary PATH-TO-ostrel-search-test [--seeds A:B]
"""
import argparse
import concurrent.futures
import os
import random
import re
import runpy
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from difftest_search_options import find_tool  # noqa: E402

OPTION_SETS = [[], ['-OH-'], ['--pospts'], ['--nocomplpt'], ['-n=1'], ['-OH-', '-n=1'], ['--ptcache=1']]
KINDS = ['normal', 'hcf', 'disj', 'full', 'weak', 'aggidb', 'full+']
CYCLE_MODELS = '-n=30'
CYCLE_OPTION_SETS = [[CYCLE_MODELS, *options] for options in
                     [[], ['-OH-'], ['--nocomplpt'], ['-OMm=1'], ['-OMm=5'], ['-OPf-'], ['--ptcache=1']]]
CHOICE_POINTS = re.compile(r'Choice Points\s*:\s*(\d+)')
RECHECKS = re.compile(r'Partial checks backtracking\s*:\s*(\d+)')


def load_generator():
    path = find_tool()
    if path is None:
        return None
    sys.path.insert(0, os.path.dirname(path))
    try:
        return runpy.run_path(path).get('gen')
    except Exception:  # the tool needs something this machine lacks
        return None


def interleaved_choices(r, free, core):
    """The choices x_i v y_i (free) and p_i v q_i (core), interleaved so that
    the plain scan (-OH-) decides them in turn and a conflict of the core
    skips free choices; with the core's atoms."""
    choices = ['x%d v y%d.' % (i, i) for i in range(free)] + ['p%d v q%d.' % (i, i) for i in range(core)]
    r.shuffle(choices)
    return choices, ['p%d' % i for i in range(core)] + ['q%d' % i for i in range(core)]


def own_program(seed):
    """Independent choices, a core of choices under random constraints, and
    rules linking a few of them; sometimes weak constraints."""
    r = random.Random(seed)
    free = r.randint(2, 6)
    core = r.randint(6, 12)
    lines, atoms = interleaved_choices(r, free, core)
    for _ in range(r.randint(core, 7 * core)):
        lits = r.sample(atoms, 3)
        lines.append(':- %s.' % ', '.join(lits))
    for _ in range(r.randint(0, 4)):
        head = 'd%d' % r.randint(0, 3)
        body = [r.choice(atoms + ['x%d' % r.randrange(free)])]
        if r.random() < 0.5:
            body.append('not ' + r.choice(atoms))
        lines.append('%s :- %s.' % (head, ', '.join(body)))
    if r.random() < 0.3:
        lines.append(':- d0, not d1.')
    if r.random() < 0.4:
        # Aggregates over the core: conflicts that rest on their elements.
        for i in r.sample(range(core), r.randint(2, core)):
            lines.append('c(%d) :- %s.' % (i, r.choice(atoms)))
        lines.append(':- #count{X : c(X)} > %d.' % r.randint(1, core // 2))
        if r.random() < 0.5:
            lines.append('e :- #sum{X : c(X)} >= %d.' % r.randint(1, 2 * core))
            lines.append(':- e, %s.' % r.choice(atoms))
    if r.random() < 0.3:
        for _ in range(r.randint(1, 3)):
            lines.append(':~ %s. [%d:%d]' % (r.choice(atoms + ['x0', 'y0']), r.randint(1, 3), r.randint(1, 2)))
    return '\n'.join(lines) + '\n'


def loop_program(seed):
    """Choices as in own_program, with atoms that can only be derived
    through each other (reachability over edges that choices switch on), so
    that conflicts rest on atoms made false by the support check."""
    r = random.Random(seed)
    free = r.randint(2, 5)
    core = r.randint(5, 10)
    nodes = r.randint(3, 7)
    lines, atoms = interleaved_choices(r, free, core)
    lines.append('r0 :- %s.' % r.choice(atoms))
    for _ in range(r.randint(nodes, 3 * nodes)):
        i, j = r.randrange(nodes), r.randrange(nodes)
        switch = r.choice(atoms)
        if r.random() < 0.3:
            switch = 'not ' + switch
        lines.append('r%d :- r%d, %s.' % (j, i, switch))
    for j in r.sample(range(nodes), r.randint(1, nodes)):
        lines.append(':- not r%d.' % j)
    for _ in range(r.randint(0, 2 * core)):
        lines.append(':- %s.' % ', '.join(r.sample(atoms, 2) + ['r%d' % r.randrange(nodes)]))
    if r.random() < 0.5:
        lines.append('d :- x0, r%d.' % r.randrange(nodes))
        lines.append(':- d, y%d.' % r.randrange(free))
    return '\n'.join(lines) + '\n'


def cycle_program(seed):
    """Choices as in own_program, and groups  a v b v c.  a :- b.  b :- a.
    c :- a.  (under switches from the core): a candidate with a true is not
    minimal, since {a, b} is unfounded once c is true, so the model checker
    rejects it, and the levels back to the choices that made the rule
    bodies false or c true fail their re-check of {a, b}."""
    r = random.Random(seed)
    free = r.randint(2, 5)
    core = r.randint(3, 7)
    lines, atoms = interleaved_choices(r, free, core)

    def maybe_switch(chance):
        return ', ' + r.choice(atoms) if r.random() < chance else ''

    cycle_atoms = []
    for g in range(r.randint(1, 3)):
        a, b, c = 'a%d' % g, 'b%d' % g, 'c%d' % g
        cycle_atoms += [a, b, c]
        body = ' :- %s' % r.choice(atoms) if r.random() < 0.7 else ''
        lines.append('%s v %s v %s%s.' % (a, b, c, body))
        lines.append('%s :- %s.' % (a, b))
        lines.append('%s :- %s%s.' % (b, a, maybe_switch(0.3)))
        lines.append('%s :- %s%s.' % (c, r.choice([a, b]), maybe_switch(0.5)))
    for _ in range(r.randint(0, 3)):
        x, y = r.sample(cycle_atoms, 2)
        lines.append('%s :- %s, %s.' % (x, y, r.choice(atoms)))
    for _ in range(r.randint(0, 2 * core)):
        lines.append(':- %s.' % ', '.join(r.sample(atoms, 2) + [r.choice(cycle_atoms)]))
    return '\n'.join(lines) + '\n'


def closing_program(seed):
    """Choices as in own_program, and groups whose atoms only the closing of
    a candidate makes false: under one side of a switch n, an atom a that a
    constraint needs can come only from a loop that nothing outside it
    supports.  Either a candidate closes the loop false and breaks the
    constraint, or (with a head cycle through a) the candidate keeps a true
    and the model checker rejects it with an unfounded set that a loop atom
    the closing made false keeps unfounded.  Both failures rest on n and on
    the core choices that shut the loop's way in, not on the free choices
    made below them."""
    r = random.Random(seed)
    free = r.randint(2, 5)
    core = r.randint(2, 5)
    lines, atoms = interleaved_choices(r, free, core)

    def switch(chance, first=False):
        return (' :- ' if first else ', ') + r.choice(atoms) if r.random() < chance else ''

    for g in range(r.randint(1, 3)):
        n, a, b, c, d, e, f, m = ('%s%d' % (x, g) for x in 'nabcdefm')
        need = ':- not %s%s.' % (a, switch(0.4))
        if r.random() < 0.5:
            group = ['%s v %s%s.' % (n, a, switch(0.3, True)), '%s v %s.' % (n, c), '%s :- %s.' % (b, d),
                     '%s v %s :- %s.' % (e, f, c), '%s :- %s%s.' % (a, b, switch(0.3)),
                     '%s v %s :- %s.' % (d, c, b), '%s :- %s.' % (d, e), need]
        else:
            group = [need, '%s :- %s.' % (b, a), '%s v %s :- %s.' % (c, a, b), '%s v %s%s.' % (n, a, switch(0.3, True)),
                     '%s v %s.' % (n, m), '%s :- %s.' % (d, c), '%s v %s :- %s.' % (e, f, m),
                     '%s :- %s.' % (c, d), '%s :- %s%s.' % (a, d, switch(0.3)), ':- %s, %s.' % (e, f)]
        # A way into the loop that a core choice opens: where it is shut,
        # the closing's falsity of the loop rests on that choice too.
        if r.random() < 0.7:
            group.append('%s :- %s.' % (d, r.choice(atoms)))
        lines += group
    for _ in range(r.randint(0, core)):
        lines.append(':- %s.' % ', '.join(r.sample(atoms, 2)))
    return '\n'.join(lines) + '\n'


def run(binary, path, options, env_extra):
    env = dict(os.environ)
    env.pop('OSTREL_CHRONOLOGICAL_SEARCH', None)
    env.pop('OSTREL_VERIFY_BACKJUMPS', None)
    env.update(env_extra)
    p = subprocess.run([binary, *options, path], capture_output=True, timeout=300, env=env)
    return p.stdout, p.stderr, p.returncode


def check(binary, name, text, option_sets, failures, jumps, stats_options=('-OH-', '-stats')):
    with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        for options in option_sets:
            plain = run(binary, path, options, {})
            chrono = run(binary, path, options, {'OSTREL_CHRONOLOGICAL_SEARCH': '1'})
            verified = run(binary, path, options, {'OSTREL_VERIFY_BACKJUMPS': '1'})
            if plain != chrono:
                failures.append('%s %s: output differs from the search going back one level at a time\n'
                                '  jumps: %r\n  one level: %r\n%s' % (name, options, plain, chrono, text))
            elif verified != plain:
                failures.append('%s %s: a jump skipped a level holding an answer set\n  %r\n%s' %
                                (name, options, verified[1][-500:], text))
        stats = run(binary, path, list(stats_options), {})[1].decode()
        stats_chrono = run(binary, path, list(stats_options), {'OSTREL_CHRONOLOGICAL_SEARCH': '1'})[1].decode()
        for k, pattern in enumerate([CHOICE_POINTS, RECHECKS]):
            a, b = pattern.search(stats), pattern.search(stats_chrono)
            if a and b and int(a.group(1)) < int(b.group(1)):
                jumps[k] += 1
    finally:
        os.unlink(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:40')
    ap.add_argument('-j', type=int, default=4)
    args = ap.parse_args()
    lo, hi = map(int, args.seeds.split(':'))
    jobs = [('own seed %d' % seed, own_program(seed), OPTION_SETS) for seed in range(lo, hi)]
    jobs += [('loop seed %d' % seed, loop_program(seed), OPTION_SETS) for seed in range(lo, hi)]
    jobs += [('cycle seed %d' % seed, cycle_program(seed), CYCLE_OPTION_SETS, (CYCLE_MODELS, '-stats++'))
             for seed in range(lo, hi)]
    jobs += [('closing seed %d' % seed, closing_program(seed), CYCLE_OPTION_SETS, (CYCLE_MODELS, '-stats++'))
             for seed in range(lo, hi)]
    gen = load_generator()
    if gen is not None:
        for kind in KINDS:
            for seed in range(lo, lo + (hi - lo) // 8):
                text = gen(seed, kind)
                if isinstance(text, tuple):
                    text = text[0]
                jobs.append(('%s seed %d' % (kind, seed), text, OPTION_SETS[:4]))
    failures, jumps = [], [0, 0]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.j) as pool:
        for future in [pool.submit(check, args.binary, job[0], job[1], job[2], failures, jumps, *job[3:])
                       for job in jobs]:
            future.result()
    for f in failures[:3]:
        print(f)
    if failures:
        return 1
    if jumps[0] == 0:
        print('no program made the search jump back over a level')
        return 1
    if jumps[1] == 0:
        print('no rejected candidate made the search jump back over a level')
        return 1
    print('ok: %d programs where jumps saved choice points, %d where they saved re-checks' % tuple(jumps))
    return 0


if __name__ == '__main__':
    sys.exit(main())
