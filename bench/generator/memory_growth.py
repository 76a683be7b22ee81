#!/usr/bin/env python3
"""Peak memory and time of the first answer set as a chain grows, with the
lookahead heuristic and without it ("-OH-").

  memory_growth.py BINARY [--chain 2000,4000,8000,16000] [--plan 1000,10000] [--timeout S]

chain: gen.py's chain family (a choice at every step, a fluent carried to
every later step; looked for as in search_growth.py).  plan: one fluent kept
by inertia over N steps (-FPopt -n=1 -planlength=N).  Both should grow about
linearly in memory; the heuristic's lookaheads at the first level each run
along the chain, so time grows faster.  Prints user seconds and peak KB
(/usr/bin/time) for both settings and the ratio of the peaks.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from search_growth import find_gen  # noqa: E402

PLAN = ('fluents: f. g.\nactions: a.\nalways: executable a.\n  caused f after a.\n  inertial f.\n'
        'goal: f? (1)\n')


def measure(binary, args, timeout):
    try:
        p = subprocess.run(['/usr/bin/time', '-f', 'MEASURE %U %M', binary, '-silent', '-n=1'] + args,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    line = [l for l in p.stderr.splitlines() if l.startswith('MEASURE ')]
    if p.returncode != 0 or not line:
        raise SystemExit('run failed (%d): %s' % (p.returncode, p.stderr))
    _, user, peak = line[-1].split()
    return float(user), int(peak)


def report(name, size, binary, args, timeout):
    on = measure(binary, args, timeout)
    off = measure(binary, args + ['-OH-'], timeout)
    cell = lambda m: ('%8.2f %10d' % m) if m else '%8s %10s' % ('timeout', '-')
    ratio = '%.2f' % (on[1] / off[1]) if on and off else '-'
    print('%-6s %8s %s %s %6s' % (name, size, cell(on), cell(off), ratio), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--chain', default='2000,4000,8000,16000')
    ap.add_argument('--plan', default='1000,10000')
    ap.add_argument('--timeout', type=float, default=600)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    print('%-6s %8s %8s %10s %8s %10s %6s' % ('family', 'size', 'user_s', 'peak_kb', 'OH-_s', 'OH-_kb', 'ratio'))
    with tempfile.TemporaryDirectory() as d:
        gen = find_gen()
        for size in filter(None, args.chain.split(',')):
            path = os.path.join(d, 'chain.dl')
            with open(path, 'w') as f:
                subprocess.run([sys.executable, gen, 'chain', size, '7'], stdout=f, check=True)
            report('chain', size, binary, [path], args.timeout)
        plan = os.path.join(d, 'p.plan')
        with open(plan, 'w') as f:
            f.write(PLAN)
        for size in filter(None, args.plan.split(',')):
            report('plan', size, binary, ['-FPopt', '-planlength=' + size, plan], args.timeout)


if __name__ == '__main__':
    main()
