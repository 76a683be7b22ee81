#!/usr/bin/env python3
"""Grounding-bound instances, timed end to end (first answer set printed).

  grounding_bench.py BINARY [--families chain,wide,agg,walk,keep] [--clingo]
Families:
  chain  a recursive chain of 100000 edges: 100000 semi-naive iterations of
         one new atom each (the cost of an iteration, not of a join);
  wide   a three-way join t(X,Y,Z,W) :- a(X,Y), b(Y,Z), c(Z,W) over 9000
         random facts per predicate on 3000 values;
  agg    #count aggregates, one assignment and one comparison per node, over
         1000000 facts (1000 nodes of 1000 elements each);
  walk   "#int" over 0 to 10000000, and a sum over the same range, of which
         comparisons keep five values (the memory of the values rejected);
  keep   "#int" over 0 to 1000000 with every value kept.
With --clingo the same instances are timed with clingo (through the shared
translation) for comparison.  Prints wall seconds and peak memory (through /usr/bin/time).
"""
import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def chain():
    n = 100000
    return ''.join('e(%d,%d).\n' % (i, i + 1) for i in range(n)) + 'p(0).\np(Y) :- p(X), e(X,Y).\n'


def wide():
    r, m = random.Random(1), 3000
    out = []
    for _ in range(3 * m):
        out.append('a(%d,%d).\nb(%d,%d).\nc(%d,%d).\n' % tuple(r.randrange(m) for _ in range(6)))
    return ''.join(out) + 't(X,Y,Z,W) :- a(X,Y), b(Y,Z), c(Z,W).\nu(X) :- t(X,Y,Z,X).\n'


def agg():
    nodes = 1000
    out = ['node(%d).\n' % i for i in range(nodes)]
    out += ['e(%d,%d).\n' % (i % nodes, i) for i in range(1000000)]
    return ''.join(out) + ('cnt(X,N) :- node(X), N = #count{Y : e(X,Y)}.\n'
                           'big(X) :- node(X), #count{Y : e(X,Y)} > 999.\n')


def walk():
    return '#maxint=10000000.\np(X) :- #int(X), X < 3.\nq(Y) :- #int(X), Y = X + 1, Y < 3.\n'


def keep():
    return '#maxint=1000000.\np(X) :- #int(X).\n'


FAMILIES = {'chain': chain, 'wide': wide, 'agg': agg, 'walk': walk, 'keep': keep}


def timed(cmd):
    # Peak memory through /usr/bin/time, which reports it per process.
    start = time.perf_counter()
    p = subprocess.run(['/usr/bin/time', '-f', 'MAXRSS %M'] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    peak = None
    for line in p.stderr.splitlines():
        if line.startswith('MAXRSS '):
            peak = int(line.split()[1])
    return seconds, peak, p.returncode


def main():
    args = sys.argv[1:]
    binary = args[0]
    families = args[args.index('--families') + 1].split(',') if '--families' in args else list(FAMILIES)
    print('%-6s %12s %10s %12s %10s' % ('family', 'ostrel_s', 'ostrel_MB', 'clingo_s', 'clingo_MB'))
    for name in families:
        d = tempfile.mkdtemp()
        path = os.path.join(d, name + '.lp')
        text = FAMILIES[name]()
        open(path, 'w').write(text)
        t, mem, rc = timed([binary, '-silent', '-n=1', path])
        row = [name, '%.2f' % t if rc == 0 else 'rc=%d' % rc, '%.0f' % (mem / 1024) if mem else '?', '', '']
        if '--clingo' in args:
            # shared/ lies beside the checkout (or beside the folder of worktrees).
            for up in (3, 4):
                sys.path.insert(0, os.path.join(HERE, *(['..'] * up), 'shared', 'tools'))
            from asp2clingo import translate
            cpath = os.path.join(d, name + '.clingo.lp')
            open(cpath, 'w').write(translate(text)[0])
            ct, cmem, _ = timed(['clingo', cpath, '1', '-V0'])
            row[3], row[4] = '%.2f' % ct, '%.0f' % (cmem / 1024) if cmem else '?'
        print('%-6s %12s %10s %12s %10s' % tuple(row))
        sys.stdout.flush()


if __name__ == '__main__':
    main()
