#!/usr/bin/env python3
"""Subset-minimal diagnosis where every minimal diagnosis is a pair.

  pairs_bench.py BINARY [--kinds=-FDmin,-FDmincost,-FRmin] [--sizes 16,20,24,28]
                 [--limit 300] [--write DIR]

n hypotheses (n even) form n/2 pairs, and a diagnosis needs both of a pair:
Abductive (-FDmin; -FDmincost with weight 1 on every hypothesis):
    o :- h(1), h(2).   o :- h(3), h(4).   ...   hypotheses h(1) ... h(n)
    observed: o.
Reiter's (-FRmin): n/2 pairs of components in series, the two components of
a pair in parallel:
    ok(1) :- not ab(1).   ok(1) :- not ab(2).   ...
    o :- ok(1), ok(2), ..., ok(n/2).           hypotheses ab(1) ... ab(n)
    observed: not o.
The subset-minimal diagnoses are the n/2 pairs {1, 2}, {3, 4}, ... (and
under -FDmincost, the diagnoses of fewest hypotheses, the same pairs).

Prints per kind and size the processor seconds (user + system, or
"timeout" past --limit seconds of wall time), the number of diagnoses
printed and the choice points of -stats.  --write keeps the files of each
size in DIR (pairs_N.dl, .hyp, .obs; _cost for the weighted abductive ones,
_reiter for Reiter's).
"""
import argparse
import os
import re
import resource
import subprocess
import tempfile

KINDS = ['-FDmin', '-FDmincost', '-FRmin']


def abductive(n, weighted):
    theory = ''.join('o :- h(%d), h(%d).\n' % (i, i + 1) for i in range(1, n + 1, 2))
    hypotheses = ''.join('h(%d).%s\n' % (i, ' [1]' if weighted else '') for i in range(1, n + 1))
    return theory, hypotheses, 'o.\n'


def reiter(n):
    pairs = range(1, n // 2 + 1)
    theory = ''.join('ok(%d) :- not ab(%d).\nok(%d) :- not ab(%d).\n' % (k, 2 * k - 1, k, 2 * k)
                     for k in pairs)
    theory += 'o :- %s.\n' % ', '.join('ok(%d)' % k for k in pairs)
    hypotheses = ''.join('ab(%d).\n' % i for i in range(1, n + 1))
    return theory, hypotheses, 'not o.\n'


def files_of(kind, n):
    if kind == '-FRmin':
        return 'pairs_%d_reiter' % n, reiter(n)
    if kind == '-FDmincost':
        return 'pairs_%d_cost' % n, abductive(n, True)
    return 'pairs_%d' % n, abductive(n, False)


def run(binary, kind, n, limit, keep):
    """Processor seconds (None past the limit), diagnoses printed, choice points."""
    stem, files = files_of(kind, n)
    with tempfile.TemporaryDirectory() as d:
        names = []
        for ending, text in zip(('dl', 'hyp', 'obs'), files):
            name = os.path.join(keep or d, '%s.%s' % (stem, ending))
            with open(name, 'w') as f:
                f.write(text)
            names.append(name)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        try:
            p = subprocess.run([binary, '-silent', kind, '-stats'] + names, capture_output=True, text=True,
                               timeout=limit)
        except subprocess.TimeoutExpired:
            return None, None, None
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0:
        raise SystemExit('%s at n = %d failed (%d): %s' % (kind, n, p.returncode, p.stderr))
    seconds = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    found = re.search(r'Choice Points\s*: (\d+)', p.stdout + p.stderr)
    return seconds, p.stdout.count('Diagnosis:'), int(found.group(1)) if found else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--kinds', default=','.join(KINDS))
    ap.add_argument('--sizes', default='16,20,24,28')
    ap.add_argument('--limit', type=float, default=300.0)
    ap.add_argument('--write', default=None)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    kinds = args.kinds.split(',')
    for kind in kinds:
        if kind not in KINDS:
            raise SystemExit('unknown kind %s (one of %s)' % (kind, ', '.join(KINDS)))
    sizes = list(map(int, args.sizes.split(',')))
    for n in sizes:
        if n < 2 or n % 2 != 0:
            raise SystemExit('size %d: the hypotheses form pairs, so n is even and at least 2' % n)
    if args.write:
        os.makedirs(args.write, exist_ok=True)
    print('%-11s %6s %9s %10s %12s' % ('kind', 'n', 'seconds', 'diagnoses', 'choices'), flush=True)
    for kind in kinds:
        for n in sizes:
            seconds, count, choices = run(binary, kind, n, args.limit, args.write)
            shown = lambda v: '-' if v is None else str(v)
            print('%-11s %6d %9s %10s %12s' % (kind, n, 'timeout' if seconds is None else '%.2f' % seconds,
                                               shown(count), shown(choices)), flush=True)
            if seconds is None:
                break


if __name__ == '__main__':
    main()
