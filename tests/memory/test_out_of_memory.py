#!/usr/bin/env python3
"""Running out of memory ends with its own message, not an abort.

Each input below needs far more memory than the address-space limit the
run is given: a grounding, a program of ground rules, a plan length (a
legal value, whose time points alone outgrow the limit).  Whichever
allocation fails first (the grounder's arrays through the C allocator, the
containers through `new`), the run must end with "Out of memory: the input
asks for more than this machine can hold." on standard error and status 99,
without the internal error's request to report a problem, and must print
nothing on standard output that could be taken for an answer.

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

# name: (file name, text, options)
INPUTS = {
    # About 8e9 ground atoms.
    'grounding': ('grounding.lp', '#maxint=2000.\nn(X) :- #int(X).\np(X,Y,Z) :- n(X), n(Y), n(Z).\n',
                  ['-silent']),
    # Ground rules with long bodies, in a brave query's run.
    'rules': ('rules.lp', '#maxint=700.\nn(X) :- #int(X).\nq(X) v r(X) :- n(X).\n'
              's(X,Y) :- q(X), r(Y), not t(X,Y), n(Z), X < Z.\nt(X,Y) :- s(Y,X).\ns(1,2)?\n',
              ['-silent', '-brave']),
    # The largest plan length the option takes: 3e9 time facts.
    'plan length': ('problem.plan', 'fluents: f.\nactions: a.\nalways: executable a.\n'
                    '        caused f after a.\ngoal: f?\n', ['-FPopt', '-silent', '-planlength=999999999']),
}
MESSAGE = 'Out of memory: the input asks for more than this machine can hold.'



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
        for name, (file_name, text, options) in INPUTS.items():
            path = os.path.join(workdir, file_name)
            with open(path, 'w') as f:
                f.write(text)
            for binary in binaries:
                run = subprocess.run([binary] + options + [path], capture_output=True, text=True,
                                     timeout=600, preexec_fn=limited(args.limit_mb))
                ok = (run.returncode == 99 and run.stdout == '' and run.stderr == '\n' + MESSAGE + '\n')
                print('%s %s: status %d%s' % (os.path.basename(binary), name, run.returncode,
                                              '' if ok else ' FAILED'))
                if not ok:
                    print('stdout: %r\nstderr: %r' % (run.stdout[-500:], run.stderr[-2000:]))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
