#!/usr/bin/env python3
"""A NUL byte in any input is named in the syntax error message.

Each reader reports a character that starts no token with the character in
the message; a NUL byte there would end the message text early (the
diagnosis reader printed "syntax error (." without its end).  Every reader
shows it as "\\x00" and reads on as it does for any other such character.

  test_nul_bytes.py --binary PATH [--static-binary PATH]
"""
import argparse
import os
import subprocess
import sys
import tempfile

# Files, command line after the program name, expected standard output,
# standard error and status.
CASES = [
    ('rule language', {'n.dl': b'a.\nb\0c.\n'}, ['n.dl'], '',
     'n.dl: line 2: syntax error (\\x00).\n'
     'n.dl: line 2: syntax error.\n'
     'Aborting due to parser errors.\n', 1),
    ('hypotheses', {'t.dl': b'a v b.\n', 'n.hyp': b'a.\nb\0.\n'}, ['-FD', 't.dl', 'n.hyp'], '',
     'n.hyp: line 2: syntax error (\\x00).\n'
     'Aborting due to parser errors.\n', 1),
    ('observations', {'t.dl': b'a v b.\n', 'n.hyp': b'a.\n', 'n.obs': b'a.\n\0'},
     ['-FD', 't.dl', 'n.hyp', 'n.obs'], '',
     'n.obs: line 2: syntax error (\\x00).\n'
     'Aborting due to parser errors.\n', 1),
    ('plan', {'n.plan': b'fluents: a.\n\0\n'}, ['-FPc', 'n.plan'], '',
     'n.plan: line 2: syntax error (\\x00).\n'
     'n.plan: line 2: syntax error.\n'
     'Aborting due to parser errors.\n', 1),
    ('SQL', {'n.sql': b'SELECT \0 a FROM b;\n'}, ['-FS', 'n.sql'], '',
     'n.sql: line 1: unexpected character \\x00.\n'
     'Aborting due to parser errors.\n', 1),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    for name, files, arguments, stdout, stderr, status in CASES:
        with tempfile.TemporaryDirectory(prefix='ostrel-nul-') as workdir:
            for file, content in files.items():
                with open(os.path.join(workdir, file), 'wb') as f:
                    f.write(content)
            for binary in binaries:
                run = subprocess.run([binary, '-silent'] + arguments, cwd=workdir, capture_output=True,
                                     timeout=60)
                actual = (run.stdout.decode('latin-1'), run.stderr.decode('latin-1'), run.returncode)
                ok = actual == (stdout, stderr, status)
                print('%s %s: %s' % (os.path.basename(binary), name, 'ok' if ok else 'FAILED'))
                if not ok:
                    print('expected %r\nactual   %r' % ((stdout, stderr, status), actual))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
