#!/usr/bin/env python3
"""One very long line or token is read in linear time by every reader.

Each input below holds a single token (a comment, a name, a run of blanks)
of SIZE bytes on one line.  A scanner that moves and rescans the token read
so far for every few kilobytes takes time quadratic in its length (minutes
of processor time at this size); read in linear time a run takes about a
second, a few on a sanitizer build.  The limit is on the processor time of
the run, which a loaded machine does not stretch as it stretches the time on
the clock.  The token must not change what is read: the statements around
it are read as usual.

  test_long_lines.py --binary PATH [--static-binary PATH] [--megabytes N] [--limit S]
"""
import argparse
import os
import resource
import signal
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
        ('rule name and blanks', {'t.dl': long_name + '.' + blanks + 'q.\n'}, ['t.dl'],
         '{' + long_name + ', q}\n', 0),
        ('rule stdin', {'-': '%' + comment + '\nq.\n'}, ['--'], '{q}\n', 0),
        ('hypothesis name', {'t.dl': 'a v b.\n', 't.hyp': long_name + '.\n', 't.obs': 'a.\n'},
         ['-FD', 't.dl', 't.hyp', 't.obs'], 'Diagnosis:\nDiagnosis: ' + long_name + '\n', 0),
        ('plan comment and blanks', {'t.plan': '%' + comment + '\n' + blanks + plan}, ['-FPsec', 't.plan'],
         'PLAN: a\n', 0),
        ('SQL name', {'t.dl': 'e(1).\n', 't.sql': 'DATALOG SCHEMA e(x);\nSELECT x FROM e ' + long_name + ';\n'},
         ['-FS', 't.dl', 't.sql'], '1\t\t\n', 0),
    ]


def cpu_limit(seconds):
    def apply():
        resource.setrlimit(resource.RLIMIT_CPU, (seconds, seconds))
    return apply


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    ap.add_argument('--megabytes', type=int, default=16)
    ap.add_argument('--limit', type=int, default=60, help='processor seconds allowed for one run')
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
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                run = subprocess.run([binary, '-silent'] + arguments, cwd=workdir, input=stdin,
                                     capture_output=True, preexec_fn=cpu_limit(args.limit + 1))
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                seconds = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
                label = '%s %s' % (os.path.basename(binary), name)
                if seconds > args.limit or run.returncode == -signal.SIGXCPU:
                    print('%s: FAILED, more than %d s of processor time' % (label, args.limit))
                    failures += 1
                    continue
                actual = (run.stdout.decode(), run.stderr.decode(), run.returncode)
                # Diagnoses come in no fixed order.
                ok = (sorted(actual[0].splitlines()) == sorted(stdout.splitlines())
                      and actual[1:] == ('', status))
                print('%s: %s (%.1f s)' % (label, 'ok' if ok else 'FAILED', seconds))
                if not ok:
                    print('stdout %r\nstderr %r\nstatus %d' % (actual[0][:300], actual[1][:300], actual[2]))
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
