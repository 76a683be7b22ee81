#!/usr/bin/env python3
"""Running out of memory ends with its own message, not an abort.

Each input below needs far more memory than the address-space limit the
run is given: a grounding, a program of ground rules, a plan length (a
legal value, whose time points alone outgrow the limit), and in every
reader a name too long to be read.  Whichever allocation fails first (the
grounder's arrays, a scanner's buffer and the copy of its token through the
C allocator, the containers through `new`), the run must end with "Out of
memory: the input asks for more than this machine can hold." on standard
error and status 99, without the internal error's request to report a
problem, and must print nothing on standard output that could be taken for
an answer.

  test_out_of_memory.py --binary PATH [--static-binary PATH] [--limit-mb N]
                        [--sanitized]

Sanitizer builds reserve terabytes of shadow memory and cannot run under an
address-space limit.  With --sanitized (the checked build) only the readers
run, and the sanitizer's allocator stands in for the limit: it refuses any
single block over a size, and answers with a null pointer as malloc does
when memory runs out, after a warning line of its own, which is not
compared.  A name longer than that size fails where the scanner's buffer
grows to hold it.
"""
import argparse
import os
import re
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

# Every reader, given one name of NAME_MB megabytes: (file name, text
# before the name, text after it, options).
READERS = {
    'rule file': ('long.lp', 'p(', ').\n', []),
    'hypotheses': ('long.hyp', '', '.\n', ['-FD']),
    'observations': ('long.obs', 'not ', '.\n', ['-FD']),
    'SQL': ('long.sql', 'SELECT ', ' FROM r;\n', ['-FS']),
    'plan': ('long.plan', 'fluents: ', '.\n', ['-FPopt']),
}
# A scanner's buffer doubles until it holds the whole name.  Under a limit
# of READER_LIMIT_MB (the program itself takes less than 8 MB of it) a name
# of 20 MB fits in its buffer of 32 MB, but the copy of the name that the
# scanner hands to the parser does not fit beside it; a name of 40 MB
# outgrows the limit as its buffer grows to 64 MB.
READER_LIMIT_MB = 48
NAME_MB = (20, 40)
# The checked build's largest block (see --sanitized above): smaller than
# the names' buffers, far larger than anything else the readers allocate.
SANITIZED_BLOCK_MB = 16
REFUSED_BLOCK = re.compile(r'==\d+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n')



def limited(megabytes):
    def apply():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def sanitizer_environment():
    env = dict(os.environ)
    options = 'allocator_may_return_null=1:max_allocation_size_mb=%d' % SANITIZED_BLOCK_MB
    env['ASAN_OPTIONS'] = (env['ASAN_OPTIONS'] + ':' + options) if env.get('ASAN_OPTIONS') else options
    return env


def cases(workdir, args):
    """(label, command line after the binary, preexec_fn, environment) of every run."""
    if not args.sanitized:
        for name, (file_name, text, options) in INPUTS.items():
            path = os.path.join(workdir, file_name)
            with open(path, 'w') as f:
                f.write(text)
            yield name, options + [path], limited(args.limit_mb), None
    sizes = NAME_MB[:1] if args.sanitized else NAME_MB
    for size in sizes:
        for name, (file_name, before, after, options) in READERS.items():
            path = os.path.join(workdir, file_name)
            with open(path, 'w') as f:
                f.write(before)
                f.write('a' * (size << 20))
                f.write(after)
            if args.sanitized:
                yield '%s, %d MB name' % (name, size), ['-silent'] + options + [path], None, \
                    sanitizer_environment()
            else:
                yield '%s, %d MB name' % (name, size), ['-silent'] + options + [path], \
                    limited(READER_LIMIT_MB), None
            os.remove(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    ap.add_argument('--limit-mb', type=int, default=300)
    ap.add_argument('--sanitized', action='store_true')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-memory-') as workdir:
        for name, arguments, preexec, env in cases(workdir, args):
            for binary in binaries:
                run = subprocess.run([binary] + arguments, capture_output=True, text=True,
                                     timeout=600, preexec_fn=preexec, env=env)
                stderr = REFUSED_BLOCK.sub('', run.stderr) if args.sanitized else run.stderr
                ok = (run.returncode == 99 and run.stdout == '' and stderr == '\n' + MESSAGE + '\n')
                print('%s %s: status %d%s' % (os.path.basename(binary), name, run.returncode,
                                              '' if ok else ' FAILED'))
                if not ok:
                    print('stdout: %r\nstderr: %r' % (run.stdout[-500:], run.stderr[-2000:]))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
