#!/usr/bin/env python3
"""Candidates the model checker rejects, at growing sizes.

Each instance has n groups  a v b v c :- s.  a :- b.  b :- a.  c :- a, t.
(s and t drawn from a core of n choices  p v q), n choices  x v y  that
take no part in them, shuffled with the core, and 2n constraints over two
core atoms and one group atom.  A candidate with a true is not minimal
once c is true ({a, b} is unfounded), so the search meets many rejected
candidates and walks back over the levels whose re-check of the unfounded
set fails.  For each binary, size and option list the table gives the
choice points, the re-checks on the way back (of them quick), the model
checks and the processor time of a run bounded to --models answer sets.

  head_cycle_bench.py BINARY [BINARY...] [--sizes 100,200,300] [--options=-OH-] [--models 200]
"""
import argparse
import os
import random
import re
import resource
import subprocess
import tempfile

COUNTERS = ['Choice Points', 'Partial checks backtracking', r'backtracking \(quick\)', 'Total model checks']


def instance(n, seed):
    r = random.Random(seed)
    choices = ['x%d v y%d.' % (i, i) for i in range(n)] + ['p%d v q%d.' % (i, i) for i in range(n)]
    r.shuffle(choices)
    lines = list(choices)
    core = ['p%d' % i for i in range(n)] + ['q%d' % i for i in range(n)]
    groups = []
    for g in range(n):
        a, b, c = 'a%d' % g, 'b%d' % g, 'c%d' % g
        groups += [a, b, c]
        lines.append('%s v %s v %s :- %s.' % (a, b, c, r.choice(core)))
        lines.append('%s :- %s.' % (a, b))
        lines.append('%s :- %s.' % (b, a))
        lines.append('%s :- %s, %s.' % (c, r.choice([a, b]), r.choice(core)))
    for _ in range(2 * n):
        lines.append(':- %s.' % ', '.join(r.sample(core, 2) + [r.choice(groups)]))
    return '\n'.join(lines) + '\n'


def run(binary, options, path):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    p = subprocess.run([binary, *options, '-stats++', path], capture_output=True, text=True, timeout=900)
    seconds = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
    values = []
    for name in COUNTERS:
        m = re.search(name + r'\s*:\s*(\d+)', p.stderr)
        values.append(m.group(1) if m else '?')
    return values, seconds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binaries', nargs='+')
    ap.add_argument('--sizes', default='100,200,300')
    ap.add_argument('--options', default='')
    ap.add_argument('--models', type=int, default=200)
    ap.add_argument('--seed', type=int, default=7)
    args = ap.parse_args()
    options = ['-n=%d' % args.models] + args.options.split()
    print('| binary | n | options | choice points | re-checks (quick) | model checks | user s |')
    print('|---|---|---|---|---|---|---|')
    for n in map(int, args.sizes.split(',')):
        with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
            f.write(instance(n, args.seed))
            path = f.name
        try:
            for binary in args.binaries:
                (choices, rechecks, quick, checks), seconds = run(binary, options, path)
                print('| %s | %d | %s | %s | %s (%s) | %s | %.2f |' %
                      (binary, n, ' '.join(options), choices, rechecks, quick, checks, seconds))
        finally:
            os.unlink(path)


if __name__ == '__main__':
    main()
