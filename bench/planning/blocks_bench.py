#!/usr/bin/env python3
"""Blocks world planning, timed end to end (the first plan printed).

  blocks_bench.py BINARY [--sizes 4,6,8,10,12] [--slack 1] [--modes opt,sec] [--repeat 3]

Instance n: the blocks b1 .. bn stand in one tower, b1 on top, and a spare
block on the table; the goal is the tower reversed (bn on top, b1 on the
table).  That takes n - 1 moves one at a time; the plan length is
n - 1 + slack, so plans may also hold steps with moves that change nothing
(more slack, more optimistic plans that the secure search must reject).  Whether the spare block
is wet is unknown at the start, and a wet block cannot be moved: a plan
that moves the spare is optimistic but not secure.
Modes: opt (-FPopt) and sec (-FPsec), each with -n=1.  Prints per instance
the ground program size (-stats), the wall seconds (best of --repeat) and
the peak memory (through /usr/bin/time).
"""
import argparse
import os
import re
import subprocess
import tempfile
import time

PLAN = """\
fluents: on(B,L) requires block(B), location(L).
         occupied(L) requires location(L).
         wet(B) requires block(B).
actions: move(B,L) requires block(B), location(L).
always:  executable move(B,L) if B != L.
         nonexecutable move(B,L) if occupied(B).
         nonexecutable move(B,L) if occupied(L), L != table.
         nonexecutable move(B,L) if wet(B).
         caused on(B,L) after move(B,L).
         caused -on(B,L) after move(B,L1), on(B,L), L != L1.
         inertial on(B,L).
         inertial wet(B).
         caused occupied(L) if on(B,L), L != table.
         noConcurrency.
initially: total wet(spare). on(spare,table).
"""


def instance(n, slack):
    background = ''.join('block(b%d).\n' % i for i in range(1, n + 1)) + 'block(spare).\n'
    background += 'location(table).\nlocation(X) :- block(X).\n'
    initial = ' '.join('on(b%d,b%d).' % (i, i + 1) for i in range(1, n)) + ' on(b%d,table).' % n
    goal = ', '.join(['on(b%d,b%d)' % (i + 1, i) for i in range(1, n)] + ['on(b1,table)'])
    plan = PLAN + 'initially: %s\ngoal: %s? (%d)\n' % (initial, goal, n - 1 + slack)
    return background, plan


def run(binary, mode, n, slack, repeat):
    background, plan = instance(n, slack)
    with tempfile.TemporaryDirectory() as d:
        paths = [os.path.join(d, 'blocks.dl'), os.path.join(d, 'blocks.plan')]
        for path, text in zip(paths, (background, plan)):
            with open(path, 'w') as f:
                f.write(text)
        option = {'opt': '-FPopt', 'sec': '-FPsec'}[mode]
        cmd = [binary, option, '-n=1', '-silent', '-stats++'] + paths
        best, peak, out = None, None, None
        for _ in range(repeat):
            start = time.perf_counter()
            p = subprocess.run(['/usr/bin/time', '-f', 'MAXRSS %M'] + cmd, capture_output=True, text=True)
            seconds = time.perf_counter() - start
            best = seconds if best is None else min(best, seconds)
            out = p
            for line in p.stderr.splitlines():
                if line.startswith('MAXRSS '):
                    peak = int(line.split()[1])
    rules = re.search(r' actual grounding\s+: (\d+)', out.stderr)
    plans = [l for l in out.stdout.splitlines() if l.startswith('PLAN')]
    checks = re.search(r'Plan sec\.checks/cache hits: (\S+)', out.stderr)
    return dict(seconds=best, peak=peak, rules=rules.group(1) if rules else '?', status=out.returncode,
                plan=plans[0] if plans else '(none)', checks=checks.group(1) if checks else '')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--sizes', default='4,6,8,10,12')
    ap.add_argument('--slack', type=int, default=1)
    ap.add_argument('--modes', default='opt,sec')
    ap.add_argument('--repeat', type=int, default=3)
    args = ap.parse_args()
    print('%-4s %-3s %-7s %-12s %-9s %-9s %-13s %s' % ('mode', 'n', 'length', 'ground rules', 'seconds',
                                                     'peak KB', 'checks/hits', 'first plan'))
    for mode in args.modes.split(','):
        for n in map(int, args.sizes.split(',')):
            r = run(args.binary, mode, n, args.slack, args.repeat)
            print('%-4s %-3d %-7d %-12s %-9.3f %-9s %-13s %s' % (
                mode, n, n - 1 + args.slack, r['rules'], r['seconds'], r['peak'], r['checks'] or '-',
                r['plan'] if r['status'] == 0 else 'status %d' % r['status']))


if __name__ == '__main__':
    main()
