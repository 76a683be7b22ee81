#!/usr/bin/env python3
"""A character no reader can read is named in its message, readably; so is
text from the command line that a message repeats.

Each reader reports a character that starts no token with the character in
the message.  Printable ASCII is shown as it is; every other byte as "\\x"
and two hex digits, since a raw one would act on the terminal (a lone
carriage return moves the cursor back over the message), a NUL would end
the message text early, and a UTF-8 letter reported byte by byte would give
two messages for one character.  A UTF-8 character is one message with all
its bytes.  The SQL reader puts a printable character in quotes and takes a
carriage return for a blank; the others read one only before a line feed.

File names, option values and the program's path reach standard output
and standard error the same way: a file that cannot be opened, a file
named under "-v" (in "Reading" and in its error lines, beside the program
path), a malformed "-costbound=" or "--heuristic=" list and the usage line.
The program is called through a link whose name holds the character; a
command line cannot hold a NUL.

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

# Command-line text around the character X: files, command line after the
# program name (called as ./ostrelX), and the expected standard output,
# standard error and status given the shown character S and the shown first
# byte B (a bad delimiter is one byte).
COMMAND_LINE = [
    ('file that cannot be opened', lambda x: {}, lambda x: [b'no' + x + b'file.dl'],
     lambda s, b: ('', "no%sfile.dl: line 0: can't open input.\n" % s + ABORT, 1)),
    ('file named under -v', lambda x: {b'a' + x + b'.dl': b'a.\nb(.\n'}, lambda x: ['-v', b'a' + x + b'.dl'],
     lambda s, b: ('Reading "a%s.dl"\n\n' % s, './ostrel%s (a%s.dl: line 2): syntax error.\n' % (s, s) + ABORT,
                   1)),
    ('costbound lists', lambda x: {'t.dl': b'a.\n'}, lambda x: [b'-costbound=1' + x, b'-costbound=' + x + b'z',
                                                                't.dl'],
     lambda s, b: ('{a}\n', "Warning: costbound specification contains a bad delimiter: '%s'\n"
                   "Warning: costbound specification is bad: '%sz'\n" % (b, s), 0)),
    ('heuristic lists', lambda x: {'t.dl': b'a.\n'}, lambda x: [b'--heuristic=1' + x, b'--cheuristic=' + x, 't.dl'],
     lambda s, b: ('{a}\n', "Warning: Heuristic specification contains a bad delimiter: '%s'\n"
                   "Warning: Heuristic specification is bad: '%s'\n"
                   'Warning: Empty heuristic specification. Using default heuristic.\n' % (b, s), 0)),
    ('usage line', lambda x: {}, lambda x: [],
     lambda s, b: ('Specify -help for more detailed usage information.\n\n',
                   'usage: ./ostrel%s {FRONTEND} {OPTIONS} [filename [filename [...]]]\n\n' % s, 255)),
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
    """(name, files, arguments, expected (stdout, stderr, status), link): the
    program is called through ./LINK when LINK is not None."""
    for reader, files, arguments, stderr in READERS:
        for character, shown in CHARACTERS:
            if reader == 'SQL':
                if character == b'\r':
                    continue
                if len(shown) == 1:
                    shown = "'" + shown + "'"
            yield '%s %r' % (reader, character), files(character), arguments, ('', stderr(shown), 1), None
    # The SQL reader reads a lone carriage return as a blank.
    yield ('SQL carriage return', {'t.dl': b'b(1).\n', 'n.sql': b'DATALOG SCHEMA b(a);\rSELECT\ra FROM b;\n'},
           ['-FS', 't.dl', 'n.sql'], ('1\t\t\n', '', 0), None)
    for kind, files, arguments, expected in COMMAND_LINE:
        for character, shown in CHARACTERS:
            if character == b'\0':
                continue
            first_byte = shown[:4] if shown.startswith('\\x') else shown
            yield ('%s %r' % (kind, character), files(character), arguments(character),
                   expected(shown, first_byte), b'ostrel' + character)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    binaries = [os.path.abspath(binary) for binary in binaries]
    failures = 0
    for name, files, arguments, expected, link in cases():
        with tempfile.TemporaryDirectory(prefix='ostrel-bytes-') as workdir:
            for file, content in files.items():
                with open(os.path.join(os.fsencode(workdir), os.fsencode(file)), 'wb') as f:
                    f.write(content)
            for binary in binaries:
                program = binary
                if link is not None:
                    program = b'./' + link
                    path = os.path.join(os.fsencode(workdir), link)
                    if os.path.lexists(path):
                        os.remove(path)
                    os.symlink(binary, path)
                run = subprocess.run([program, '-silent'] + arguments, cwd=workdir, capture_output=True,
                                     timeout=60)
                actual = (run.stdout.decode('latin-1'), run.stderr.decode('latin-1'), run.returncode)
                ok = actual == expected
                print('%s %s: %s' % (os.path.basename(binary), name, 'ok' if ok else 'FAILED'))
                if not ok:
                    print('expected %r\nactual   %r' % (expected, actual))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
