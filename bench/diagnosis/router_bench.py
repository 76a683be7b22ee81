#!/usr/bin/env python3
"""Diagnosis of a line of routers, timed end to end, under every diagnosis kind.

  router_bench.py BINARY [--kinds -FRmin,-FRsingle] [--sizes 10,20,30,40]
                  [--limit 300] [--first] [--stats] [--write DIR]
  router_bench.py BINARY --largest [--kinds ...] [--limit 60] [--first]

The network is a line of n routers r1 ... rn joined by n - 1 links l1 ...
l(n-1) (link li from ri to r(i+1)); every router and every link may be
faulty.  A packet is sent from each end towards the other, and neither
arrives.

Reiter's diagnosis (-FR, -FRmin, -FRsingle): a working router passes on
what reaches it over a working link, each component has an "ab" hypothesis,
and the two observations are negative:
    fwd(r1) :- not ab(r1).
    fwd(B) :- fwd(A), link(L,A,B), not ab(L), not ab(B).
    bwd(rn) :- not ab(rn).
    bwd(A) :- bwd(B), link(L,A,B), not ab(L), not ab(A).
    observed: not fwd(rn).  not bwd(r1).
Abductive diagnosis (-FD, -FDmin, -FDsingle, -FDmincost): a faulty
component explains the loss of a packet that passes it, and the losses are
observed:
    lostf(B) :- down(B).   lostf(B) :- link(L,A,B), cut(L).
    lostf(B) :- lostf(A), link(L,A,B).   (and lostb the other way)
    observed: lostf(rn).  lostb(r1).
    -FDmincost: a router weighs 3, a link 2.
Every component alone is a diagnosis: 2n - 1 subset-minimal diagnoses,
n - 1 of least cost (the links), and 2^(2n-1) - 1 diagnoses in all under
-FR and -FD (every set holding a component).

Prints per kind and size the wall seconds (or "timeout" past --limit), the
number of diagnoses printed and, with --stats, the choice points and
lookaheads of -stats++.  --first stops at the first diagnosis (-n=1).
--largest finds, per kind, the largest n answered within --limit seconds:
n doubles from 2 until a run passes the limit, then a bisection between
the last two sizes.  --write keeps the files of each size in DIR
(router_N.dl, router_N.hyp, router_N.obs; _fd and _fdcost for the
abductive ones).
"""
import argparse
import os
import re
import subprocess
import tempfile
import time

KINDS = ['-FD', '-FDmin', '-FDsingle', '-FDmincost', '-FR', '-FRmin', '-FRsingle']


def reiter(n):
    theory = ''.join('router(r%d).\n' % i for i in range(1, n + 1))
    theory += ''.join('link(l%d,r%d,r%d).\n' % (i, i, i + 1) for i in range(1, n))
    theory += ('fwd(r1) :- not ab(r1).\n'
               'fwd(B) :- fwd(A), link(L,A,B), not ab(L), not ab(B).\n'
               'bwd(r%d) :- not ab(r%d).\n'
               'bwd(A) :- bwd(B), link(L,A,B), not ab(L), not ab(A).\n' % (n, n))
    hypotheses = ''.join('ab(r%d).\n' % i for i in range(1, n + 1))
    hypotheses += ''.join('ab(l%d).\n' % i for i in range(1, n))
    return theory, hypotheses, 'not fwd(r%d).\nnot bwd(r1).\n' % n


def abductive(n, weighted):
    theory = ''.join('router(r%d).\n' % i for i in range(1, n + 1))
    theory += ''.join('link(l%d,r%d,r%d).\n' % (i, i, i + 1) for i in range(1, n))
    theory += ('lostf(B) :- router(B), down(B).\n'
               'lostf(B) :- link(L,A,B), cut(L).\n'
               'lostf(B) :- lostf(A), link(L,A,B).\n'
               'lostb(A) :- router(A), down(A).\n'
               'lostb(A) :- link(L,A,B), cut(L).\n'
               'lostb(A) :- lostb(B), link(L,A,B).\n')
    router_weight, link_weight = (' [3]', ' [2]') if weighted else ('', '')
    hypotheses = ''.join('down(r%d).%s\n' % (i, router_weight) for i in range(1, n + 1))
    hypotheses += ''.join('cut(l%d).%s\n' % (i, link_weight) for i in range(1, n))
    return theory, hypotheses, 'lostf(r%d).\nlostb(r1).\n' % n


def files_of(kind, n):
    if kind.startswith('-FR'):
        return 'router_%d' % n, reiter(n)
    if kind == '-FDmincost':
        return 'router_%d_fdcost' % n, abductive(n, True)
    return 'router_%d_fd' % n, abductive(n, False)


def write(folder, stem, files):
    names = []
    for ending, text in zip(('dl', 'hyp', 'obs'), files):
        name = os.path.join(folder, '%s.%s' % (stem, ending))
        with open(name, 'w') as f:
            f.write(text)
        names.append(name)
    return names


def run(binary, kind, n, limit, first, stats, keep):
    """Seconds (None past the limit), diagnoses printed, choice points and
    lookaheads (None without --stats)."""
    stem, files = files_of(kind, n)
    options = [kind] + (['-n=1'] if first else []) + (['-stats++'] if stats else [])
    with tempfile.TemporaryDirectory() as d:
        names = write(keep or d, stem, files)
        with open(os.path.join(d, 'out'), 'w+') as out, open(os.path.join(d, 'err'), 'w+') as err:
            start = time.monotonic()
            try:
                p = subprocess.run([binary, '-silent'] + options + names, stdout=out, stderr=err,
                                   timeout=limit)
            except subprocess.TimeoutExpired:
                return None, None, None, None
            elapsed = time.monotonic() - start
            out.seek(0)
            err.seek(0)
            printed, message = out.read(), err.read()
    if p.returncode != 0:
        raise SystemExit('%s at n = %d failed (%d): %s' % (kind, n, p.returncode, message))
    choices = lookaheads = None
    if stats:
        text = printed + message
        found = re.search(r'Choice Points\s*: (\d+)', text)
        choices = int(found.group(1)) if found else None
        found = re.search(r'Lookaheads performed\s*: (\d+)', text)
        lookaheads = int(found.group(1)) if found else None
    return elapsed, printed.count('Diagnosis:'), choices, lookaheads


def largest(binary, kind, limit, first):
    """The largest n answered within the limit, with its seconds."""
    best, best_seconds, failed = 1, 0.0, None
    n = 2
    while failed is None:
        seconds = run(binary, kind, n, limit, first, False, None)[0]
        if seconds is None:
            failed = n
        else:
            best, best_seconds = n, seconds
            n *= 2
    while failed - best > max(1, best // 20):
        middle = (best + failed) // 2
        seconds = run(binary, kind, middle, limit, first, False, None)[0]
        if seconds is None:
            failed = middle
        else:
            best, best_seconds = middle, seconds
    return best, best_seconds, failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--kinds', default=','.join(KINDS))
    ap.add_argument('--sizes', default='10,20,30,40')
    ap.add_argument('--limit', type=float, default=300.0)
    ap.add_argument('--first', action='store_true')
    ap.add_argument('--stats', action='store_true')
    ap.add_argument('--largest', action='store_true')
    ap.add_argument('--write', default=None)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    kinds = args.kinds.split(',')
    for kind in kinds:
        if kind not in KINDS:
            raise SystemExit('unknown kind %s (one of %s)' % (kind, ', '.join(KINDS)))
    if args.write:
        os.makedirs(args.write, exist_ok=True)
    if args.largest:
        print('%-11s %7s %9s %13s' % ('kind', 'largest', 'seconds', 'over_limit_n'), flush=True)
        for kind in kinds:
            best, seconds, failed = largest(binary, kind, args.limit, args.first)
            print('%-11s %7d %9.2f %13d' % (kind, best, seconds, failed), flush=True)
        return
    print('%-11s %6s %9s %10s %8s %11s' % ('kind', 'n', 'seconds', 'diagnoses', 'choices', 'lookaheads'),
          flush=True)
    for kind in kinds:
        for n in map(int, args.sizes.split(',')):
            seconds, count, choices, lookaheads = run(binary, kind, n, args.limit, args.first, args.stats,
                                                      args.write)
            shown = lambda v: '-' if v is None else str(v)
            print('%-11s %6d %9s %10s %8s %11s' % (kind, n, 'timeout' if seconds is None else '%.3f' % seconds,
                                                 shown(count), shown(choices), shown(lookaheads)), flush=True)
            if seconds is None:
                break


if __name__ == '__main__':
    main()
