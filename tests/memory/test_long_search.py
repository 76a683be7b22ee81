#!/usr/bin/env python3
"""A long search runs in memory bounded by the ground program and its depth.

Ten pigeons into nine holes have no answer set, and the search proves it
with about 700,000 choices on at most 7 levels, most of them after the
search has stopped keeping the reasons of its conflicts (they let it skip
too few levels).  What a level keeps is released when the level is left,
so the whole search fits an address space of 20 MB, twice what it needs;
a search that kept something per choice (about 20 bytes each, the sets of
levels its failed lookaheads proved) outgrows it long before the end and
stops with "Out of memory".

  test_long_search.py --binary PATH [--static-binary PATH]
Sanitizer builds reserve terabytes of shadow memory and cannot run under an
address-space limit; CMake registers this test for the unchecked build only
(the checked build compares the pools of the reasons with the trail
instead).
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

PIGEONS = '''pigeon(1..10). hole(1..9).
in(P,H) v out(P,H) :- pigeon(P), hole(H).
placed(P) :- in(P,H).
:- pigeon(P), not placed(P).
:- in(P,H), in(Q,H), P < Q.
:- in(P,H), in(P,K), H < K.
'''
# Address space in MB: the search needs about 10 (the dynamically linked
# binary's libraries included); one that kept 20 bytes per choice needs more
# than 24.
LIMIT_MB = 20
SECONDS = 300


def limited(megabytes):
    def apply():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-search-') as workdir:
        path = os.path.join(workdir, 'pigeons.dl')
        with open(path, 'w') as f:
            f.write(PIGEONS)
        for binary in binaries:
            start = time.monotonic()
            try:
                run = subprocess.run([binary, '-silent', '-n=1', path], capture_output=True, text=True,
                                     timeout=SECONDS, preexec_fn=limited(LIMIT_MB))
                ok = run.returncode == 0 and run.stdout == '' and run.stderr == ''
                outcome = 'status %d' % run.returncode
            except subprocess.TimeoutExpired:
                run, ok, outcome = None, False, 'not done'
            print('%s: %s after %.1f s (limit %d MB)%s' % (os.path.basename(binary), outcome,
                                                           time.monotonic() - start, LIMIT_MB,
                                                           '' if ok else ' FAILED'))
            if not ok and run is not None:
                print('stdout: %r\nstderr: %r' % (run.stdout[:300], run.stderr[-1000:]))
            if not ok:
                failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
