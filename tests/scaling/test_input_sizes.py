#!/usr/bin/env python3
"""Inputs whose size once cost exponential time or quadratic memory.

Each program below took far longer than its time cap, or far more memory
than its address-space limit, before the fault was mended; each must now
end with status 0 well within both.  The caps are generous so that a loaded
machine does not make the test flaky; a regression to the old behaviour
misses them by orders of magnitude.

- A tower of 30 diamonds of objects: the precedence facts followed every
  path through the parent lists (2^30), and so did the search for the
  objects whose atoms a descendant overrides.
- One rule with 100,000 variables: a table per body literal as wide as the
  rule's variables (quadratic memory, 4.4 GB and more), and literals
  compared with every earlier one and classified at every step of the body
  ordering (quadratic time).

  test_input_sizes.py --binary PATH [--static-binary PATH]
Sanitizer builds cannot run under an address-space limit and run much
slower; CMake registers this test for the unchecked build only.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time


def diamonds(levels, overriding):
    lines = ['o0 { q(1) :- p. p. }' if overriding else 'o0 { p(0). }']
    for i in range(1, levels + 1):
        lines.append('a%d : o%d { }' % (i, i - 1))
        lines.append('b%d : o%d { }' % (i, i - 1))
        lines.append('o%d : a%d, b%d { s(%d). }' % (i, i, i, i))
    if overriding:
        lines.append('leaf : o%d { -q(1) :- p. }' % levels)
    return '\n'.join(lines) + '\n'


def wide_rule(variables):
    return 'e(1).\nq :- ' + ', '.join('e(X%d)' % i for i in range(variables)) + '.\n'


# (name, program, first line of the output, seconds, megabytes); the earlier
# variant refuses a rule with more than 60 variables once it has read it.
CASES = [
    ('diamonds', diamonds(30, False), '{p(0), s(1), s(2), s(3)', 60, 512),
    ('overriding diamonds', diamonds(30, True), '{p, s(1), s(2), s(3)', 60, 512),
    ('100000 variables', wide_rule(100000), '{e(1), q}', 120, 1024),
]
REFUSED_BY_EARLIER = {'100000 variables': 'Rule contains too many variables.'}


def limited(megabytes):
    def apply():
        limit = megabytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--static-binary', default='')
    args = ap.parse_args()
    binaries = [args.binary] + ([args.static_binary] if args.static_binary else [])
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-sizes-') as workdir:
        for name, text, expected, seconds, megabytes in CASES:
            path = os.path.join(workdir, name.replace(' ', '_') + '.lp')
            with open(path, 'w') as f:
                f.write(text)
            for binary in binaries:
                refusal = REFUSED_BY_EARLIER.get(name) if binary == args.static_binary else None
                start = time.monotonic()
                try:
                    run = subprocess.run([binary, '-silent', path], capture_output=True, text=True,
                                         timeout=seconds, preexec_fn=limited(megabytes))
                    if refusal:
                        ok = run.returncode == 1 and refusal in run.stderr
                    else:
                        ok = run.returncode == 0 and run.stdout.startswith(expected) and run.stderr == ''
                    outcome = 'status %d' % run.returncode
                except subprocess.TimeoutExpired:
                    run, ok, outcome = None, False, 'not done'
                print('%s %s: %s after %.1f s (limits %d s, %d MB)%s' % (
                    os.path.basename(binary), name, outcome, time.monotonic() - start, seconds, megabytes,
                    '' if ok else ' FAILED'))
                if not ok and run is not None:
                    print('stdout: %r\nstderr: %r' % (run.stdout[:300], run.stderr[-1000:]))
                if not ok:
                    failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
