#!/usr/bin/env python3
"""Whichever allocation fails, standard output holds whole lines only.

Memory can run out at any point of a run, also in the middle of printing a
line.  A run over the examples, with one allocation made to fail (the
preloaded library fail_allocation.c fails the n-th call of malloc, calloc or
realloc), must either

  - end with status 99 and "Out of memory: ..." on standard error, its
    standard output a beginning of the unfailed run's that ends at a line
    end: "Diagnosis:" cut off before its hypotheses must not read as the
    empty diagnosis, nor "{a, b" as an answer set; or
  - not notice the failure (an allocation of the C library's own that it can
    do without) and print what the unfailed run prints.

Interactive planning asks its questions on a line of their own and waits
for the answer there, its standard output written up to the question; what
it prints after the answer goes on in that line.  Cut short after a
question, a run ends that line: its output may also be a beginning of the
unfailed run's that ends with a question and a line end.  The conversations
below answer through a pipe: checking a plan and stopping, declining the
check and searching on until standard input ends; and "-wait", which waits
for a line once the answers are printed.

Every run is swept over its allocations: a grid over all of them, and every
allocation between two points of the grid whose outputs differ, since there
the run was printing.  That is a few thousand runs of a few milliseconds.

A preloaded library stands in for malloc in dynamically linked programs
only: `ostrel-static` is not swept, and neither is a build with the
sanitizers, whose allocator does not go through malloc.

  test_failed_allocations.py --binary PATH --shim PATH [-j N] [--grid N]

A grid of more points than a run has allocations (--grid 1000000) tries
every allocation: some 50000 runs, two minutes.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

MESSAGE = b'\nOut of memory: the input asks for more than this machine can hold.\n'
QUESTIONS = (b'Check whether that plan is secure (y/n)? ', b'Search for other plans (y/n)? ')
EXAMPLES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                         'examples'))

# (what is printed, command line after the binary, standard input)
RUNS = [
    ('answer sets and the banner', ['-n=2', 'colouring.dl'], ''),
    ('answer sets', ['-silent', '-nofacts', 'biscuit.dl'], ''),
    ('best models and their Cost lines', ['-silent', '-nofacts', 'guards.dl'], ''),
    ('models on the way to the best', ['-silent', '-filter=guard', '-wctrace', 'guards.dl'], ''),
    ('brave verdict with a witness', ['-silent', '-brave', '--witness', '-nofacts', 'biscuit.dl', '--'],
     'took(bob)?\n'),
    ('cautious verdict at the end', ['-silent', '-cautious', 'biscuit.dl', '--'], 'innocent(cid)?\n'),
    ('brave answers', ['-silent', '-brave', 'biscuit.dl', '--'], 'took(X)?\n'),
    ('cautious answers', ['-silent', '-cautious', 'biscuit.dl', '--'], 'innocent(X)?\n'),
    ('well-founded model', ['-silent', '-wf', 'game.dl'], ''),
    ('deterministic consequences', ['-silent', '-det', 'game.dl'], ''),
    ('ground program', ['-instantiate', 'game.dl'], ''),
    ('dumps', ['-silent', '--print-idb', '--print-gidb', 'biscuit.dl'], ''),
    ('optimistic plans', ['-silent', '-FPopt', 'blocks.dl', 'blocks.plan'], ''),
    ('secure plans', ['-silent', '-FPsec', 'bomb.dl', 'bomb.plan'], ''),
    ('interactive plans', ['-silent', '-FP', '-planlength=1', 'bomb.dl', 'bomb.plan'], 'y\nn\n'),
    ('interactive plans searched on', ['-silent', '-FP', '-planlength=2', 'bomb.dl', 'bomb.plan'],
     'n\ny\ny\ny\n'),
    ('answer sets, then waiting for Return', ['-wait', 'biscuit.dl'], '\n'),
    ('plans with costs', ['-silent', '-FPopt', 'corridor.dl', 'corridor.plan'], ''),
    ('diagnoses', ['-silent', '-FD', 'symptoms.dl', 'illness.hyp', 'symptoms.obs'], ''),
    ('minimal diagnoses', ['-silent', '-FDmin', 'symptoms.dl', 'illness.hyp', 'symptoms.obs'], ''),
    ('single-error diagnoses', ['-silent', '-FDsingle', 'symptoms.dl', 'illness.hyp', 'symptoms.obs'], ''),
    ('minimum-cost diagnoses', ['-silent', '-FDmincost', 'symptoms.dl', 'illness-costs.hyp', 'symptoms.obs'],
     ''),
    ("Reiter's diagnoses", ['-silent', '-FR', 'lamp.dl', 'lamp.hyp', 'lamp.obs'], ''),
    ("minimal Reiter's diagnoses", ['-silent', '-FRmin', 'lamp.dl', 'lamp.hyp', 'lamp.obs'], ''),
    ("single-error Reiter's diagnoses", ['-silent', '-FRsingle', 'lamp.dl', 'lamp.hyp', 'lamp.obs'], ''),
    ('SQL table', ['-silent', '-FS', 'company.dl', 'staff.sql'], ''),
    ('recursive SQL table', ['-silent', '-FS', 'company.dl', 'chain.sql'], ''),
    ('answer sets longer than the buffer', ['-silent', 'long.dl'], ''),
]

# Two answer sets of about 17000 characters each, several blocks of the
# output buffer: {p(1), ..., p(2000), q} and the same with r.
LONG_ATOMS = 2000
GENERATED = {'long.dl': 'p(1..%d).\nq v r.\n' % LONG_ATOMS}


def run(binary, shim, workdir, arguments, stdin, failing_call=None, report=None):
    env = dict(os.environ, LD_PRELOAD=shim)
    env.pop('FAIL_ALLOCATION', None)
    if failing_call is not None:
        env['FAIL_ALLOCATION'] = str(failing_call)
    if report is not None:
        env['FAIL_ALLOCATION_REPORT'] = report
    return subprocess.run([binary] + arguments, input=stdin.encode(), capture_output=True, cwd=workdir,
                          env=env, timeout=60)


def long_answer_sets(stdout):
    """Whether `stdout` is the two answer sets of long.dl, in either order."""
    facts = {'p(%d)' % i for i in range(1, LONG_ATOMS + 1)}
    lines = stdout.decode().split('\n')
    if len(lines) != 3 or lines[2] != '' or not all(line.startswith('{') and line.endswith('}')
                                                      for line in lines[:2]):
        return False
    answer_sets = [line[1:-1].split(', ') for line in lines[:2]]
    return (all(len(atoms) == len(set(atoms)) for atoms in answer_sets)
            and {frozenset(atoms) for atoms in answer_sets} == {frozenset(facts | {'q'}),
                                                                 frozenset(facts | {'r'})})


def whole_lines(stdout, full):
    """Whether `stdout` is a beginning of `full` that ends at a line end, or
    one that ends with a question whose line the run ended."""
    if stdout == b'' or full.startswith(stdout) and stdout.endswith(b'\n'):
        return True
    asked = stdout[:-1]
    return stdout.endswith(b'\n') and asked.endswith(QUESTIONS) and full.startswith(asked)


def verdict(result, full):
    """None when the run failed in one of the two allowed ways, else what is wrong."""
    if result.returncode == full.returncode and result.stdout == full.stdout and result.stderr == full.stderr:
        return None
    if result.returncode != 99:
        return 'status %d' % result.returncode
    if not result.stderr.endswith(MESSAGE) or not full.stderr.startswith(result.stderr[:-len(MESSAGE)]):
        return 'not the out-of-memory message'
    if not whole_lines(result.stdout, full.stdout):
        return 'standard output ends inside a line'
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--shim', required=True)
    ap.add_argument('-j', type=int, default=4)
    ap.add_argument('--grid', type=int, default=40, help='points of the first pass over each run')
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.shim = os.path.abspath(args.shim)
    failures = 0
    total_runs = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-allocations-') as workdir, \
            concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        for name in os.listdir(EXAMPLES):
            shutil.copy(os.path.join(EXAMPLES, name), workdir)
        for name, text in GENERATED.items():
            with open(os.path.join(workdir, name), 'w') as f:
                f.write(text)
        for label, arguments, stdin in RUNS:
            report = os.path.join(workdir, 'count')
            full = run(args.binary, args.shim, workdir, arguments, stdin, report=report)
            if not os.path.exists(report):
                print('%s: the allocations were not counted (is the binary linked dynamically?)' % label)
                return 1
            with open(report) as f:
                calls = int(f.read())
            os.remove(report)
            if 'long.dl' in arguments and not long_answer_sets(full.stdout):
                print('%s: not the two answer sets: %r' % (label, full.stdout[:200]))
                failures += 1

            def sweep(numbers):
                numbers = sorted(numbers)
                return dict(zip(numbers, pool.map(
                    lambda n: run(args.binary, args.shim, workdir, arguments, stdin, failing_call=n), numbers)))

            step = max(1, calls // args.grid)
            grid = sorted(set(range(1, calls + 1, step)) | {calls})
            results = sweep(grid)
            between = [n for a, b in zip(grid, grid[1:]) if results[a].stdout != results[b].stdout
                       for n in range(a + 1, b)]
            results.update(sweep(between))
            wrong = [(n, verdict(result, full)) for n, result in sorted(results.items())]
            wrong = [(n, problem) for n, problem in wrong if problem is not None]
            stopped = sum(1 for result in results.values() if result.returncode == 99)
            print('%s: %d allocations, %d runs, %d ran out of memory%s'
                  % (label, calls, len(results), stopped, '' if not wrong else ', %d FAILED' % len(wrong)))
            for n, problem in wrong[:5]:
                result = results[n]
                print('  allocation %d failed: %s\n    stdout ends %r\n    stderr ends %r'
                      % (n, problem, result.stdout[-80:], result.stderr[-300:]))
            failures += len(wrong)
            total_runs += len(results)
    print('%d runs, %d failed' % (total_runs, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
