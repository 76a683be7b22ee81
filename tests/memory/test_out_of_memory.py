#!/usr/bin/env python3
"""Running out of memory ends with the internal error, not an abort.

Each program below needs far more memory than the address-space limit the
run is given.  Whichever allocation fails first (the grounder's arrays
through the C allocator, the containers through `new`), the run must end
with "An internal error occurred (out of memory)." on standard error and
status 99, and must print nothing on standard output that could be taken
for an answer.

  test_out_of_memory.py --binary PATH [--static-binary PATH] [--limit-mb N]
Sanitizer builds reserve terabytes of shadow memory and cannot run under an
address-space limit; CMake registers this test for the unchecked build only.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

PROGRAMS = {
    # About 8e9 ground atoms.
    'grounding': '#maxint=2000.\nn(X) :- #int(X).\np(X,Y,Z) :- n(X), n(Y), n(Z).\n',
    # Ground rules with long bodies, in a brave query's run.
    'rules': '#maxint=700.\nn(X) :- #int(X).\nq(X) v r(X) :- n(X).\n'
             's(X,Y) :- q(X), r(Y), not t(X,Y), n(Z), X < Z.\nt(X,Y) :- s(Y,X).\ns(1,2)?\n',
}
OPTIONS = {'grounding': ['-silent'], 'rules': ['-silent', '-brave']}


def limited(megabytes):
    def apply():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    ap.add_argument('--limit-mb', type=int, default=300)
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-memory-') as workdir:
        for name, text in PROGRAMS.items():
            path = os.path.join(workdir, name + '.lp')
            with open(path, 'w') as f:
                f.write(text)
            for binary in binaries:
                run = subprocess.run([binary] + OPTIONS[name] + [path], capture_output=True, text=True,
                                     timeout=600, preexec_fn=limited(args.limit_mb))
                ok = (run.returncode == 99 and run.stdout == ''
                      and 'An internal error occurred (out of memory).' in run.stderr)
                print('%s %s: status %d%s' % (os.path.basename(binary), name, run.returncode,
                                              '' if ok else ' FAILED'))
                if not ok:
                    print('stdout: %r\nstderr: %r' % (run.stdout[-500:], run.stderr[-2000:]))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
