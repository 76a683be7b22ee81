#!/usr/bin/env python3
"""Subset-minimal consistency-based diagnosis of a ripple-carry adder.

  adder_bench.py BINARY [--bits 8,16,32] [--options "-FRmin"] [--write DIR]

The circuit has one full adder per bit (wires and gates named by kind and
bit: a_3, x1_3) (two xor gates, two and gates, one or
gate), the carry of each feeding the next: 5 * bits gates, each an "ab"
hypothesis.  A gate that is not abnormal derives its output from its inputs;
a wire that is both one and zero is a contradiction.  Observed: a = all ones,
b = 0, carry in 1 (every carry is 1, every sum bit 0), the sum bits as
computed and the carry out wrong (0).  Every gate on the carry path (the
first xor, the second and, the or of each bit) explains it alone: 3 * bits
minimal diagnoses.

Prints per size the wall seconds, the peak memory of the run (KB) and the
number of diagnoses printed; --write keeps the three files of each size in
DIR (adder_N.dl, adder_N.hyp, adder_N.obs).
"""
import argparse
import os
import subprocess
import tempfile
import time

THEORY = '''\
one(O) :- xor(G,I,J,O), one(I), zero(J), not ab(G).
one(O) :- xor(G,I,J,O), zero(I), one(J), not ab(G).
zero(O) :- xor(G,I,J,O), one(I), one(J), not ab(G).
zero(O) :- xor(G,I,J,O), zero(I), zero(J), not ab(G).
one(O) :- and(G,I,J,O), one(I), one(J), not ab(G).
zero(O) :- and(G,I,J,O), zero(I), not ab(G).
zero(O) :- and(G,I,J,O), zero(J), not ab(G).
one(O) :- or(G,I,J,O), one(I), not ab(G).
one(O) :- or(G,I,J,O), one(J), not ab(G).
zero(O) :- or(G,I,J,O), zero(I), zero(J), not ab(G).
:- one(W), zero(W).
'''


def adder(bits):
    gates, hypotheses = [], []
    for k in range(1, bits + 1):
        a, b, cin = 'a_%d' % k, 'b_%d' % k, 'c_%d' % (k - 1)
        x, s, p, q, cout = 'x_%d' % k, 's_%d' % k, 'p_%d' % k, 'q_%d' % k, 'c_%d' % k
        for kind, gate, i, j, o in (('xor', 'x1', a, b, x), ('xor', 'x2', x, cin, s), ('and', 'a1', a, b, p),
                                    ('and', 'a2', x, cin, q), ('or', 'o1', p, q, cout)):
            name = '%s_%d' % (gate, k)
            gates.append('%s(%s,%s,%s,%s).\n' % (kind, name, i, j, o))
            hypotheses.append('ab(%s).\n' % name)
    observations = ['one(a_%d).\nzero(b_%d).\nzero(s_%d).\n' % (k, k, k) for k in range(1, bits + 1)]
    observations += ['one(c_0).\n', 'zero(c_%d).\n' % bits]
    return THEORY + ''.join(gates), ''.join(hypotheses), ''.join(observations)


def run(binary, options, bits, keep):
    files = adder(bits)
    with tempfile.TemporaryDirectory() as d:
        folder = keep or d
        names = []
        for ending, text in zip(('dl', 'hyp', 'obs'), files):
            name = os.path.join(folder, 'adder_%d.%s' % (bits, ending))
            with open(name, 'w') as f:
                f.write(text)
            names.append(name)
        with open(os.path.join(d, 'out'), 'w+') as out, open(os.path.join(d, 'err'), 'w+') as err:
            start = time.monotonic()
            # /usr/bin/time reports the run's own peak (a child forked from
            # this script would count the script's pages until its exec).
            p = subprocess.run(['/usr/bin/time', '-f', 'PEAK %M', binary, '-silent'] + options + names,
                               stdout=out, stderr=err)
            elapsed = time.monotonic() - start
            out.seek(0)
            err.seek(0)
            printed, message = out.read(), err.read()
    peak = int(message.rsplit('PEAK ', 1)[1]) if 'PEAK ' in message else -1
    if p.returncode != 0:
        raise SystemExit('%s failed (%d): %s' % (' '.join(options), p.returncode, message))
    return elapsed, printed.count('Diagnosis:'), peak


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--bits', default='8,16,32')
    ap.add_argument('--options', default='-FRmin')
    ap.add_argument('--write', default=None)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    if args.write:
        os.makedirs(args.write, exist_ok=True)
    print('%6s %-10s %9s %10s %10s' % ('bits', 'options', 'seconds', 'peak_kb', 'diagnoses'))
    for bits in map(int, args.bits.split(',')):
        seconds, count, peak = run(binary, args.options.split(), bits, args.write)
        print('%6d %-10s %9.3f %10d %10d' % (bits, args.options, seconds, peak, count), flush=True)


if __name__ == '__main__':
    main()
