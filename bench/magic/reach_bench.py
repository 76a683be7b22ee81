#!/usr/bin/env python3
"""A query that touches a small part of a large program, with and without
the Magic Sets rewriting.

  reach_bench.py BINARY [--edges 1000000] [--component 40] [--runs 3]
The graph has --edges edges in components of --component nodes, twice as
many edges as nodes in each: a chain through the nodes and random forward
edges (so every node reaches every later node of its component); the
program is

    path(X,Y) :- e(X,Y).
    path(X,Y) :- path(X,Z), e(Z,Y).
    path(0,Y)?

under "-brave".  With the rewriting only the component of node 0 is grounded;
without it ("-ODMS-") the closure of every component is.  Prints the median
wall seconds and the peak memory (through /usr/bin/time) of both runs, their
ratio, and whether both give the same answers.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def instance(edges, component, seed=1):
    rng = random.Random(seed)
    out = []
    count = 0
    base = 0
    per_component = min(2 * component, component * (component - 1) // 2)
    while count < edges:
        nodes = list(range(base, base + component))
        pairs = set()
        for i in range(1, component):
            pairs.add((nodes[i - 1], nodes[i]))
        while len(pairs) < per_component:
            a, b = sorted(rng.sample(nodes, 2))
            pairs.add((a, b))
        for a, b in sorted(pairs):
            if count == edges:
                break
            out.append('e(%d,%d).\n' % (a, b))
            count += 1
        base += component
    out.append('path(X,Y) :- e(X,Y).\npath(X,Y) :- path(X,Z), e(Z,Y).\npath(0,Y)?\n')
    return ''.join(out)


def timed(cmd):
    start = time.perf_counter()
    p = subprocess.run(['/usr/bin/time', '-f', 'MAXRSS %M'] + cmd, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    peak = next((int(l.split()[1]) for l in p.stderr.splitlines() if l.startswith('MAXRSS ')), None)
    return seconds, peak, p.returncode, sorted(p.stdout.split())


def main():
    args = sys.argv[1:]
    binary = args[0]
    edges = int(args[args.index('--edges') + 1]) if '--edges' in args else 1000000
    component = int(args[args.index('--component') + 1]) if '--component' in args else 40
    runs = int(args[args.index('--runs') + 1]) if '--runs' in args else 3
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'reach.lp')
        with open(path, 'w') as f:
            f.write(instance(edges, component))
        results = {}
        for label, options in (('Magic Sets (default)', []), ('-ODMS-', ['-ODMS-'])):
            samples = [timed([binary, '-silent', '-brave'] + options + [path]) for _ in range(runs)]
            results[label] = samples
            seconds = statistics.median(s[0] for s in samples)
            peak = max(s[1] or 0 for s in samples)
            print('%-22s %8.2f s  %8.1f MB  status %d  %d answers' % (
                label, seconds, peak / 1024.0, samples[0][2], len(samples[0][3])))
        with_ms = statistics.median(s[0] for s in results['Magic Sets (default)'])
        without = statistics.median(s[0] for s in results['-ODMS-'])
        same = results['Magic Sets (default)'][0][3] == results['-ODMS-'][0][3]
        print('speed-up %.1fx, same answers: %s' % (without / with_ms, 'yes' if same else 'NO'))
        return 0 if same else 1


if __name__ == '__main__':
    sys.exit(main())
