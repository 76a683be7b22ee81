#!/usr/bin/env python3
"""Peak memory of the planning modes on a long corridor.

  corridor_bench.py BINARY [--cells 50,100,150,200] [--modes opt,sec,int]

Instance n: the corridor of examples/corridor.dl and .plan with n cells,
walked from cell 1 to cell n in n - 1 steps under "noConcurrency.".  The
ground program is dominated by the constraints that keep two moves apart
(about n^3 / 3 of them), and the plan is found without backtracking, so
the peak is what a mode holds beside the search over that program.
Modes, each with -n=1:
  opt  -FPopt;
  sec  -FPsec: every candidate plan is checked by a nested search over a
       check program made from the ground program;
  int  -FP, answering "y" to the question whether the plan is secure (the
       same check, from the plan's report) and "n" to the search for more.
Prints per instance and mode the wall seconds, the peak resident memory
(/usr/bin/time) and its ratio to the peak of opt, and checks that the plan
is the walk from cell 1 to cell n (and, for int, that it was found
secure).
"""
import argparse
import os
import subprocess
import tempfile
import time

BACKGROUND = """\
cell(1..{n}).
next(C,D) :- cell(C), cell(D), D = C + 1.
"""
PLAN = """\
fluents: at(C) requires cell(C).
actions: move(C,D) requires next(C,D).
always:  executable move(C,D) if at(C).
         caused at(D) after move(C,D).
         caused -at(C) after move(C,D).
         inertial at(C).
         noConcurrency.
initially: at(1).
goal: at({n})? ({length})
"""
MODES = {
    'opt': (['-FPopt'], ''),
    'sec': (['-FPsec'], ''),
    'int': (['-FP'], 'y\nn\n'),
}


def measure(binary, args, answers):
    """Runs the binary under /usr/bin/time; gives (wall seconds, peak KB, stdout)."""
    start = time.monotonic()
    p = subprocess.run(['/usr/bin/time', '-f', 'MEASURE %M', binary, '-silent', '-n=1'] + args,
                       input=answers, capture_output=True, text=True)
    seconds = time.monotonic() - start
    line = [l for l in p.stderr.splitlines() if l.startswith('MEASURE ')]
    if p.returncode != 0 or not line:
        raise SystemExit('run failed (%d): %s' % (p.returncode, p.stderr))
    return seconds, int(line[-1].split()[1]), p.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--cells', default='50,100,150,200')
    ap.add_argument('--modes', default='opt,sec,int')
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    modes = args.modes.split(',')
    print('%-6s %-5s %8s %10s %6s' % ('cells', 'mode', 'wall_s', 'peak_kb', 'ratio'))
    for n in map(int, args.cells.split(',')):
        walk = 'PLAN: ' + '; '.join('move(%d,%d)' % (c, c + 1) for c in range(1, n))
        with tempfile.TemporaryDirectory() as d:
            files = [os.path.join(d, 'corridor.dl'), os.path.join(d, 'corridor.plan')]
            for path, text in zip(files, (BACKGROUND.format(n=n), PLAN.format(n=n, length=n - 1))):
                with open(path, 'w') as f:
                    f.write(text)
            base = None
            for mode in modes:
                options, answers = MODES[mode]
                seconds, peak, out = measure(binary, options + files, answers)
                if walk not in out.splitlines() or (mode == 'int' and 'The plan is secure.' not in out):
                    raise SystemExit('unexpected output for %d cells, mode %s:\n%s' % (n, mode, out[-500:]))
                if mode == 'opt':
                    base = peak
                ratio = '%.2f' % (peak / base) if base else '-'
                print('%-6d %-5s %8.2f %10d %6s' % (n, mode, seconds, peak, ratio), flush=True)


if __name__ == '__main__':
    main()
