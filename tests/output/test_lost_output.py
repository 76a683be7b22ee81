#!/usr/bin/env python3
"""Output that cannot be written ends the run with status 2, not 0.

Every run below writes to standard output.  When that output is lost (a full
device, a closed standard output, a pipe whose reader has gone while SIGPIPE
is ignored), the run must say so on standard error, stop, and end with
status 2; a run that fails already keeps its own status.  A search that
would enumerate answer sets for hours must stop soon after its first lost
write.

  test_lost_output.py --binary PATH [--static-binary PATH]
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile

MESSAGE = re.compile(r'Error: could not write to standard output( \([^)]*\))?\.\n\Z')

FILES = {
    'p.dl': 'a v b.\n',
    'none.dl': 'a.\n:- a.\n',
    'bad.dl': 'a :- b\n',
    'query.dl': 'a v b.\na?\n',
    'theory.dl': 'wet :- broken.\n',
    'obs.obs': 'wet.\n',
    'hyp.hyp': 'broken.\n',
    # 2^30 answer sets: a search that does not stop never ends.
    'many.dl': 'p(1..30).\na(X) v b(X) :- p(X).\n',
}

# (name, arguments, status when the output is lost)
RUNS = [
    ('answer sets', ['-silent', 'p.dl'], 2),
    ('banner, no answer set', ['none.dl'], 2),
    ('usage', ['-help'], 2),
    ('graphs', ['--depgraph', '-silent', 'p.dl'], 2),
    ('instantiation', ['-instantiate', 'p.dl'], 2),
    ('verdict at the end', ['-silent', '-brave', 'query.dl'], 2),
    ('well-founded model', ['-silent', '-wf', 'p.dl'], 2),
    ('diagnoses', ['-silent', '-FD', 'theory.dl', 'hyp.hyp', 'obs.obs'], 2),
    ('many answer sets', ['-silent', 'many.dl'], 2),
    ('parse error after the banner', ['bad.dl'], 1),
]


def ignore_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


def close_stdout():
    os.close(1)


def run_full(command, workdir):
    with open('/dev/full', 'w') as full:
        return subprocess.run(command, cwd=workdir, stdout=full, stderr=subprocess.PIPE, text=True,
                              timeout=120)


def run_closed(command, workdir):
    return subprocess.run(command, cwd=workdir, stderr=subprocess.PIPE, text=True, timeout=120,
                          preexec_fn=close_stdout)


def run_broken_pipe(command, workdir):
    """The reader takes the first line and goes, as `| head -1` does."""
    process = subprocess.Popen(command, cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, preexec_fn=ignore_sigpipe)
    process.stdout.readline()
    process.stdout.close()
    try:
        stderr = process.stderr.read()
        process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        raise
    return subprocess.CompletedProcess(command, process.returncode, None, stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-output-') as workdir:
        for name, text in FILES.items():
            with open(os.path.join(workdir, name), 'w') as f:
                f.write(text)
        ways = [('full device', run_full), ('closed', run_closed)]
        for binary in binaries:
            for name, arguments, status in RUNS:
                for way, run in ways + ([('broken pipe', run_broken_pipe)] if name == 'many answer sets'
                                        else []):
                    try:
                        result = run([binary] + arguments, workdir)
                        ok = result.returncode == status and MESSAGE.search(result.stderr) is not None
                        outcome = 'status %d' % result.returncode
                    except subprocess.TimeoutExpired:
                        ok, result, outcome = False, None, 'did not stop'
                    print('%s, %s, %s: %s%s' % (os.path.basename(binary), name, way, outcome,
                                                '' if ok else ' FAILED (expected status %d)' % status))
                    if not ok:
                        if result is not None:
                            print('stderr: %r' % result.stderr[-1000:])
                        failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
