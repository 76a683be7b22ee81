#!/usr/bin/env python3
"""What a run prints before it reads standard input is shown before it waits.

Standard output is buffered and handed on in whole lines, but a run that
waits for its user must have shown everything it printed first: the
questions of interactive planning, which wait for their answers on the same
line; the answer sets before "-wait" waits for its line; the banner before a
program is read from standard input.  Each run below is fed its input only
once the text it must have shown has arrived; a run that keeps the text
back waits for ever and fails after a timeout.

  test_output_before_input.py --binary PATH [--static-binary PATH]
"""
import argparse
import os
import select
import subprocess
import sys
import tempfile

TIMEOUT = 30

PLAN = ('fluents: f.\nactions: a.\nalways: executable a.\n         caused f after a.\n'
        'goal: f? (1)\n')

# (name, files, arguments, [(text shown so far, input then given)], whole standard output)
RUNS = [
    ('questions of interactive planning', {'problem.plan': PLAN}, ['-FP', '-silent', 'problem.plan'],
     [(b'\nCheck whether that plan is secure (y/n)? ', b'y\n'), (b'\nSearch for other plans (y/n)? ', b'n\n')],
     b'STATE 0: \nACTIONS: a\nSTATE 1: f\nPLAN: a\n\nCheck whether that plan is secure (y/n)? '
     b'The plan is secure.\n\nSearch for other plans (y/n)? '),
    ('answer set before -wait', {'p.dl': 'a.\n'}, ['-silent', '-wait', 'p.dl'],
     [(b'{a}\n\n', b'\n')], b'{a}\n\n'),
    ('banner before the program is read', {}, ['--'],
     [(b']\n\n', b'a.\n')], None),
]


def read_until(process, shown, wanted):
    """Reads standard output until it ends with `wanted`; False on a timeout."""
    while not shown.endswith(wanted):
        ready, _, _ = select.select([process.stdout], [], [], TIMEOUT)
        if not ready:
            return False
        chunk = os.read(process.stdout.fileno(), 4096)
        if not chunk:
            return False
        shown += chunk
    return shown


def run(binary, workdir, arguments, exchanges):
    process = subprocess.Popen([binary] + arguments, cwd=workdir, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    shown = b''
    try:
        for wanted, reply in exchanges:
            got = read_until(process, shown, wanted)
            if got is False:
                return 'waited without showing %r' % wanted, shown
            shown = got
            process.stdin.write(reply)
            process.stdin.flush()
        process.stdin.close()
        shown += process.stdout.read()
        status = process.wait(timeout=TIMEOUT)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return ('status %d' % status if status != 0 else None), shown


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [os.path.abspath(b) for b in [args.binary, args.static_binary] if b]
    failures = 0
    for binary in binaries:
        for name, files, arguments, exchanges, expected in RUNS:
            with tempfile.TemporaryDirectory(prefix='ostrel-input-') as workdir:
                for file_name, text in files.items():
                    with open(os.path.join(workdir, file_name), 'w') as f:
                        f.write(text)
                problem, shown = run(binary, workdir, arguments, exchanges)
            if problem is None and expected is not None and shown != expected:
                problem = 'standard output differs'
            print('%s, %s: %s' % (os.path.basename(binary), name, problem or 'ok'))
            if problem is not None:
                print('  stdout: %r' % shown[-500:])
                failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
