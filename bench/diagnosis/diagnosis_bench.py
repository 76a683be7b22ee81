#!/usr/bin/env python3
"""Diagnosis problems that grow with the number of hypotheses, timed end to end.

  diagnosis_bench.py BINARY [--sizes 20,50,100]
Families (n = size):
  circuit  Reiter's diagnosis of n gates in a chain whose output is observed
           low: every gate alone is a diagnosis.  Timed under -FRsingle and
           -FRmin (all n diagnoses) and -FR -n=1 (the first of 2^n - 1).
  causes   abductive diagnosis of one observation with n alternative causes,
           each hypothesis explaining it through a chain of 10 rules: every
           cause alone is a minimal diagnosis.  Timed under -FDsingle,
           -FDmin (all n diagnoses), -FDmincost (weights 1 to n: one optimal
           diagnosis) and -FD -n=1.
Prints wall seconds per run and the number of diagnoses printed.
"""
import argparse
import os
import subprocess
import tempfile
import time


def circuit(n):
    theory = ('val(0) :- in.\n'
              'val(I) :- val(J), next(J, I), not ab(I).\n' +
              ''.join('next(%d,%d).\n' % (i - 1, i) for i in range(1, n + 1)) +
              'out :- val(%d).\n' % n)
    hypotheses = ''.join('ab(%d).\n' % i for i in range(1, n + 1))
    return theory, hypotheses, 'in.\nnot out.\n'


def causes(n, weighted):
    theory = ''.join('c(%d,0) :- h(%d).\n' % (i, i) for i in range(1, n + 1))
    theory += 'c(I,K) :- c(I,J), step(J,K).\n' + ''.join('step(%d,%d).\n' % (k - 1, k) for k in range(1, 11))
    theory += 'o :- c(I,10).\n'
    hypotheses = ''.join('h(%d).%s\n' % (i, ' [%d]' % i if weighted else '') for i in range(1, n + 1))
    return theory, hypotheses, 'o.\n'


def run(binary, options, files):
    with tempfile.TemporaryDirectory() as d:
        names = []
        for name, text in zip(('theory.dl', 'h.hyp', 'o.obs'), files):
            with open(os.path.join(d, name), 'w') as f:
                f.write(text)
            names.append(name)
        start = time.monotonic()
        p = subprocess.run([binary, '-silent'] + options + names, cwd=d, capture_output=True, text=True)
        elapsed = time.monotonic() - start
    if p.returncode != 0:
        raise SystemExit('%s failed (%d): %s' % (' '.join(options), p.returncode, p.stderr))
    return elapsed, p.stdout.count('Diagnosis:')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--sizes', default='20,50,100')
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    print('%-8s %6s %-16s %9s %10s' % ('family', 'n', 'options', 'seconds', 'diagnoses'))
    for n in map(int, args.sizes.split(',')):
        for options in (['-FRsingle'], ['-FRmin'], ['-FR', '-n=1']):
            seconds, count = run(args.binary, options, circuit(n))
            print('%-8s %6d %-16s %9.3f %10d' % ('circuit', n, ' '.join(options), seconds, count))
        for options in (['-FDsingle'], ['-FDmin'], ['-FDmincost'], ['-FD', '-n=1']):
            seconds, count = run(args.binary, options, causes(n, options == ['-FDmincost']))
            print('%-8s %6d %-16s %9.3f %10d' % ('causes', n, ' '.join(options), seconds, count))


if __name__ == '__main__':
    main()
