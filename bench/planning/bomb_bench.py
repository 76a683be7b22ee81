#!/usr/bin/env python3
"""The bomb domain in secure planning, timed end to end.

  bomb_bench.py BINARY [--sizes 16,20,22,26,32,64] [--length 2] [--repeat 3] [--callgrind]

Instance k: the packages p1 .. pk are all armed at the start; dunking a
package disarms it, and the goal is every package disarmed.  Armed and
disarmed both persist ("inertial armed(P). inertial -armed(P)."), so the
ground program is not stratified: each package gives a pair of rules that
depend on each other through "not", one needing armed(P) in the state
before, the other -armed(P).  The two never apply together, and the
mux-stratification test of the secure mode has to establish that for the
rules of every step; the search itself finds the secure plan (dunk every
package at the first step) at once.

Runs -FPsec -n=1 and prints per instance the CPU seconds of the run (user
plus system, best of --repeat; less sensitive to a loaded machine than
wall time), the peak memory, whether the mux-stratification warning was
printed, and the plan.  With --callgrind it also counts the instructions
under valgrind (slow: keep the sizes small for an old build).
"""
import argparse
import os
import re
import subprocess
import tempfile

PLAN = """\
fluents: armed(P) requires package(P).
actions: dunk(P) requires package(P).
always:  executable dunk(P).
         caused -armed(P) after dunk(P).
         inertial armed(P).
         inertial -armed(P).
initially: armed(P).
"""
WARNING = 'Warning: The domain is probably not mux-stratified'


def instance(k, length):
    background = ''.join('package(p%d).\n' % i for i in range(1, k + 1))
    goal = ', '.join('-armed(p%d)' % i for i in range(1, k + 1))
    return background, PLAN + 'goal: %s? (%d)\n' % (goal, length)


def cpu_run(cmd):
    """Runs cmd under /usr/bin/time; gives (CPU seconds, peak KB, stdout, stderr, status)."""
    p = subprocess.run(['/usr/bin/time', '-f', 'CPU %U %S %M'] + cmd, capture_output=True, text=True)
    lines = p.stderr.splitlines()
    _, user, system, peak = lines[-1].split()
    return float(user) + float(system), int(peak), p.stdout, '\n'.join(lines[:-1]), p.returncode


def instructions(cmd):
    with tempfile.TemporaryDirectory() as d:
        p = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=' + os.path.join(d, 'out')]
                           + cmd, capture_output=True, text=True)
        found = re.search(r'Collected : (\d+)', p.stderr)
        return int(found.group(1)) if found else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--sizes', default='16,20,22,26,32,64')
    ap.add_argument('--length', type=int, default=2)
    ap.add_argument('--repeat', type=int, default=3)
    ap.add_argument('--callgrind', action='store_true')
    args = ap.parse_args()
    print('%-4s %-7s %-9s %-9s %-8s %-15s %s' % ('k', 'length', 'cpu s', 'peak KB', 'warning', 'instructions',
                                               'plan'))
    for k in map(int, args.sizes.split(',')):
        background, plan = instance(k, args.length)
        with tempfile.TemporaryDirectory() as d:
            paths = [os.path.join(d, 'bomb.dl'), os.path.join(d, 'bomb.plan')]
            for path, text in zip(paths, (background, plan)):
                with open(path, 'w') as f:
                    f.write(text)
            cmd = [args.binary, '-FPsec', '-n=1', '-silent'] + paths
            best = None
            for _ in range(args.repeat):
                seconds, peak, out, err, status = cpu_run(cmd)
                best = seconds if best is None else min(best, seconds)
            count = instructions(cmd) if args.callgrind else None
        plans = [line for line in out.splitlines() if line.startswith('PLAN')]
        summary = (plans[0] if plans else '(none)') if status == 0 else 'status %d' % status
        if len(summary) > 60:
            summary = summary[:57] + '...'
        print('%-4d %-7d %-9.3f %-9d %-8s %-15s %s' % (k, args.length, best, peak,
                                                      'yes' if WARNING in err else 'no',
                                                      count if count is not None else '-', summary))


if __name__ == '__main__':
    main()
