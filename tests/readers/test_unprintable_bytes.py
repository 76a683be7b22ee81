#!/usr/bin/env python3
"""A character no reader can read is named in its message, readably.

Each reader reports a character that starts no token with the character in
the message.  Printable ASCII is shown as it is; every other byte as "\\x"
and two hex digits, since a raw one would act on the terminal (a lone
carriage return moves the cursor back over the message), a NUL would end
the message text early, and a UTF-8 letter reported byte by byte would give
two messages for one character.  A UTF-8 character is one message with all
its bytes.  The SQL reader puts a printable character in quotes and takes a
carriage return for a blank; the others read one only before a line feed.

  test_unprintable_bytes.py --binary PATH [--static-binary PATH]
"""
import argparse
import os
import subprocess
import sys
import tempfile

ABORT = 'Aborting due to parser errors.\n'

# Each reader: files around the character X, command line after the program
# name, and the expected standard error given the shown character S.  Every
# run ends with status 1 and prints nothing on standard output.
READERS = [
    ('rule language', lambda x: {'n.dl': b'a.\nb' + x + b'c.\n'}, ['n.dl'],
     lambda s: 'n.dl: line 2: syntax error (%s).\nn.dl: line 2: syntax error.\n' % s + ABORT),
    ('hypotheses', lambda x: {'t.dl': b'a v b.\n', 'n.hyp': b'a.\nb' + x + b'.\n'}, ['-FD', 't.dl', 'n.hyp'],
     lambda s: 'n.hyp: line 2: syntax error (%s).\n' % s + ABORT),
    ('observations', lambda x: {'t.dl': b'a v b.\n', 'n.hyp': b'a.\n', 'n.obs': b'a.\n' + x},
     ['-FD', 't.dl', 'n.hyp', 'n.obs'],
     lambda s: 'n.obs: line 2: syntax error (%s).\n' % s + ABORT),
    ('plan', lambda x: {'n.plan': b'fluents: a.\n' + x + b' \n'}, ['-FPc', 'n.plan'],
     lambda s: 'n.plan: line 2: syntax error (%s).\nn.plan: line 2: syntax error.\n' % s + ABORT),
    ('SQL', lambda x: {'n.sql': b'SELECT ' + x + b' a FROM b;\n'}, ['-FS', 'n.sql'],
     lambda s: 'n.sql: line 1: unexpected character %s.\n' % s + ABORT),
]

# The character and how the messages show it.
CHARACTERS = [
    (b'&', '&'),
    (b'\0', '\\x00'),
    (b'\x01', '\\x01'),
    (b'\r', '\\x0d'),
    (b'\x7f', '\\x7f'),
    ('\u00e9'.encode(), '\\xc3\\xa9'),
    ('\u20ac'.encode(), '\\xe2\\x82\\xac'),
]


def cases():
    """(name, files, arguments, expected stderr)."""
    for reader, files, arguments, stderr in READERS:
        for character, shown in CHARACTERS:
            if reader == 'SQL':
                if character == b'\r':
                    continue
                if len(shown) == 1:
                    shown = "'" + shown + "'"
            yield '%s %r' % (reader, character), files(character), arguments, stderr(shown)
    # The SQL reader reads a lone carriage return as a blank.
    yield ('SQL carriage return', {'t.dl': b'b(1).\n', 'n.sql': b'DATALOG SCHEMA b(a);\rSELECT\ra FROM b;\n'},
           ['-FS', 't.dl', 'n.sql'], '')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    binaries = [os.path.abspath(binary) for binary in binaries]
    failures = 0
    for name, files, arguments, stderr in cases():
        stdout, status = ('1\t\t\n', 0) if not stderr else ('', 1)
        with tempfile.TemporaryDirectory(prefix='ostrel-bytes-') as workdir:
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
