#!/usr/bin/env python3
"""One very long line or token is read in linear time by every reader.

Each input below holds a single token (a comment, a name, a run of blanks)
of SIZE bytes on one line.  A scanner that moves and rescans the token read
so far for every few kilobytes takes time quadratic in its length (minutes
at this size); read in linear time the whole run takes about a second, far
below the limit even on a loaded machine or a sanitizer build.  The token
must not change what is read: the statements around it are read as usual.

  test_long_lines.py --binary PATH [--static-binary PATH] [--megabytes N] [--limit S]
"""
import argparse
import os
import subprocess
import sys
import tempfile


def cases(size):
    """(name, files, arguments, expected stdout, expected status)."""
    long_name = 'p' + 'a' * size
    blanks = ' ' * size
    comment = 'a' * size
    plan = 'fluents: f.\nactions: a.\nalways: executable a.\ncaused f after a.\ngoal: f? (1)\n'
    return [
        ('rule comment', {'t.dl': '%' + comment + '\nq.\n'}, ['t.dl'], '{q}\n', 0),
        ('rule name', {'t.dl': long_name + '.\n'}, ['t.dl'], '{' + long_name + '}\n', 0),
        ('rule blanks', {'t.dl': 'q.' + blanks + 'r.\n'}, ['t.dl'], '{q, r}\n', 0),
        ('rule stdin', {'-': '%' + comment + '\nq.\n'}, ['--'], '{q}\n', 0),
        ('hypothesis comment', {'t.dl': 'a v b.\n', 't.hyp': '%' + comment + '\na.\n',
                                't.obs': 'a.\n'},
         ['-FD', 't.dl', 't.hyp', 't.obs'], 'Diagnosis:\nDiagnosis: a\n', 0),
        ('hypothesis name', {'t.dl': 'a v b.\n', 't.hyp': long_name + '.\n', 't.obs': 'a.\n'},
         ['-FD', 't.dl', 't.hyp', 't.obs'], 'Diagnosis:\nDiagnosis: ' + long_name + '\n', 0),
        ('plan comment', {'t.plan': '%' + comment + '\n' + plan}, ['-FPsec', 't.plan'], 'PLAN: a\n', 0),
        ('plan blanks', {'t.plan': blanks + plan}, ['-FPsec', 't.plan'], 'PLAN: a\n', 0),
        ('SQL comment', {'t.dl': 'e(1).\n', 't.sql': '--' + comment + '\n'
                         'DATALOG SCHEMA e(x);\nSELECT x FROM e;\n'},
         ['-FS', 't.dl', 't.sql'], '1\t\t\n', 0),
        ('SQL name', {'t.dl': 'e(1).\n', 't.sql': 'DATALOG SCHEMA e(x);\nSELECT x FROM e ' + long_name + ';\n'},
         ['-FS', 't.dl', 't.sql'], '1\t\t\n', 0),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    ap.add_argument('--megabytes', type=int, default=16)
    ap.add_argument('--limit', type=float, default=60.0, help='seconds allowed for one run')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    for name, files, arguments, stdout, status in cases(args.megabytes * 1024 * 1024):
        with tempfile.TemporaryDirectory(prefix='ostrel-long-') as workdir:
            stdin = files.get('-', '').encode()
            for file, content in files.items():
                if file != '-':
                    with open(os.path.join(workdir, file), 'w') as f:
                        f.write(content)
            for binary in binaries:
                try:
                    run = subprocess.run([binary, '-silent'] + arguments, cwd=workdir, input=stdin,
                                         capture_output=True, timeout=args.limit)
                except subprocess.TimeoutExpired:
                    print('%s %s: FAILED, more than %g s' % (os.path.basename(binary), name, args.limit))
                    failures += 1
                    continue
                actual = (run.stdout.decode(), run.stderr.decode(), run.returncode)
                # Diagnoses come in no fixed order.
                ok = (sorted(actual[0].splitlines()) == sorted(stdout.splitlines())
                      and actual[1:] == ('', status))
                print('%s %s: %s' % (os.path.basename(binary), name, 'ok' if ok else 'FAILED'))
                if not ok:
                    print('stdout %r\nstderr %r\nstatus %d' % (actual[0][:300], actual[1][:300], actual[2]))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
