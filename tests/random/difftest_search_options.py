#!/usr/bin/env python3
"""Random programs against clingo under one search option.

Runs the shared comparison tool difftest.py (random programs solved by both
systems, answer sets and optimal costs compared) over every program kind it
generates, a small batch of seeds per kind, with one option of the model
generator given to Ostrel.  CMake registers one test per option, so that
every option meets every kind in each CI run; the seeds move with the
option, so that the options together cover more programs.  Each kind also
gets a few programs drawn from seven constants in place of three: larger
ground programs, where faults hide that the small ones miss.

  difftest_search_options.py --binary PATH --option OPTION [--seeds-per-kind N] [--large-seeds-per-kind N]
The tool is looked for in the environment variable OSTREL_DIFFTEST, then as
shared/tools/difftest.py in a folder above this checkout; the test is
skipped (77) when it or clingo is missing.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys

KINDS = ['normal', 'hcf', 'disj', 'full', 'weak', 'aggidb', 'full+']
LARGE_CONSTANTS = '1,2,3,5,6,7,8'


def find_tool():
    given = os.environ.get('OSTREL_DIFFTEST')
    if given:
        return given if os.path.isfile(given) else None
    folder = os.path.dirname(os.path.abspath(__file__))
    while True:
        candidate = os.path.join(folder, 'shared', 'tools', 'difftest.py')
        if os.path.isfile(candidate):
            return candidate
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--option', default='')
    ap.add_argument('--seeds-per-kind', type=int, default=8)
    ap.add_argument('--large-seeds-per-kind', type=int, default=2)
    args = ap.parse_args()
    tool = find_tool()
    if tool is None or shutil.which('clingo') is None:
        print('skipped: difftest.py or clingo is not installed')
        return 77
    start = int(hashlib.sha1(args.option.encode()).hexdigest(), 16) % 5000
    failed = []
    batches = [(kind, '%d:%d' % (start, start + args.seeds_per_kind), []) for kind in KINDS]
    batches += [(kind, '%d:%d' % (start, start + args.large_seeds_per_kind), ['--consts', LARGE_CONSTANTS])
                for kind in KINDS if args.large_seeds_per_kind > 0]
    for kind, seeds, extra in batches:
        run = subprocess.run([sys.executable, tool, os.path.abspath(args.binary), '--seeds', seeds, '--kind', kind,
                              '--ostrel-opts', args.option] + extra, capture_output=True, text=True, timeout=1800)
        last = run.stdout.strip().splitlines()[-1] if run.stdout.strip() else '(no output)'
        label = kind + (' (constants %s)' % extra[1] if extra else '')
        print('%-7s seeds %s: %s' % (label, seeds, last))
        if run.returncode != 0:
            failed.append(label)
            print(run.stdout[-3000:] + run.stderr[-2000:])
    if failed:
        print('differences with %r in: %s' % (args.option, ', '.join(failed)))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
