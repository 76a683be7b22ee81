#!/usr/bin/env python3
"""Diagnoses of tiny random diagnosis problems against a brute-force oracle.

A problem is a theory (ground rules and some rules over a variable X with
the EDB facts d(1), d(2)), hypotheses and observations.  The oracle goes
through every set S of hypothesis numbers and every answer set M of the
theory with the atoms of S added as facts (found by brute force: minimal
models of the reduct, without an atom together with its strong negation):

  abductive (-FD...)  M must hold every observation o and no observed "not o";
  Reiter (-FR...)     the positive observations are facts as well, M must
                      hold no observed "not o", and no hypothesis outside S
                      may be true in M.

Each such pair (S, M) is one answer set of the encoded program, so one
printed diagnosis: the atoms of S.  Single-error diagnosis keeps the pairs
with one hypothesis, minimum-cost diagnosis those whose cost (the weights of
the hypotheses whose atom M holds) is least, subset-minimal diagnosis those
whose S has no proper subset with a pair of its own.  The printed diagnoses
must equal these as a multiset (each diagnosis a multiset of atoms).  Where
the encodings refuse a theory, the refusal message and status 1 are
expected instead.

  test_diagnosis.py --binary PATH [--seeds A:B]
"""
import argparse
import concurrent.futures
import itertools
import os
import random
import subprocess
import sys
import tempfile
from collections import Counter

THEORY = ['a', 'b', 'c', 'p(1)', 'p(2)', 'q(1)', 'q(2)']
NEGATED = ['-a', '-b']
LIFTED = ['p(X)', 'q(X)']
ABNORMAL = ['ab(1)', 'ab(2)', 'ab(3)']

KINDS = [('-FD', 'abductive', 'plain'), ('-FDmin', 'abductive', 'min'), ('-FDsingle', 'abductive', 'single'),
         ('-FDmincost', 'abductive', 'cost'), ('-FR', 'reiter', 'plain'), ('-FRmin', 'reiter', 'min'),
         ('-FRsingle', 'reiter', 'single')]

MESSAGES = {
    'single_empty': 'Cannot perform single error diagnostic reasoning without hypotheses.',
    'fd_disj': 'Cannot perform minimal diagnostic reasoning for disjunctive theories -- that task is '
               '$Sigma^P_3$ hard!',
    'fd_neg': 'Minimal diagnostic reasoning not yet implemented for theories with negation or negative '
              'observations.',
    'fr_disj': 'Cannot perform Reiter subset minimal diagnostic reasoning on disjunctive theories.',
    'fr_head': '"ab" may not be used as a head literal for Reiter subset minimal diagnostic reasoning.',
    'fr_pos': '"ab" may not be used in the positive body for Reiter subset minimal diagnostic reasoning.',
    'fr_neg': 'Cannot perform Reiter diagnostic reasoning for theories with negative body literals '
              'different from "ab".',
    'fr_cneg': 'Cannot perform Reiter diagnostic reasoning for theories with constraints with negative '
               'body literals different from "ab".',
    'fr_neghead': '"-ab" may not be used as a head literal for Reiter subset minimal diagnostic reasoning.',
    'fr_cpos': '"ab" may not be used in positive constraint literals for Reiter subset minimal diagnostic '
               'reasoning.',
}


def is_ab(atom):
    return atom.startswith('ab(')


class Problem:
    def __init__(self):
        self.rules = []        # (head, pos, neg), possibly over X
        self.constraints = []  # (pos, neg), possibly over X
        self.hypotheses = []   # (atom, weight)
        self.observations = []  # (atom, negated)
        self.hyp_first = False

    def ground_rules(self):
        out = []
        for head, pos, neg in self.rules:
            for x in ('1', '2') if any('X' in a for a in head + pos + neg) else (None,):
                sub = (lambda a: a.replace('X', x)) if x else (lambda a: a)
                out.append(([sub(a) for a in head], [sub(a) for a in pos], [sub(a) for a in neg]))
        return out + [(['d(1)'], [], []), (['d(2)'], [], [])]

    def ground_constraints(self):
        out = []
        for pos, neg in self.constraints:
            for x in ('1', '2') if any('X' in a for a in pos + neg) else (None,):
                sub = (lambda a: a.replace('X', x)) if x else (lambda a: a)
                out.append(([sub(a) for a in pos], [sub(a) for a in neg]))
        return out

    def theory_text(self):
        lines = ['d(1).', 'd(2).']
        for head, pos, neg in self.rules:
            body = ', '.join(pos + ['not ' + a for a in neg])
            lines.append(' v '.join(head) + (' :- ' + body if body else '') + '.')
        for pos, neg in self.constraints:
            lines.append(':- ' + ', '.join(pos + ['not ' + a for a in neg]) + '.')
        return '\n'.join(lines) + '\n'

    def hypothesis_text(self, weighted):
        return ''.join('%s.%s\n' % (a, ' [%d]' % w if weighted else '') for a, w in self.hypotheses)

    def observation_text(self):
        return ''.join('%s%s.\n' % ('not ' if n else '', a) for a, n in self.observations)


def body(r, pool, lifted, negation, size=2):
    pos = sorted({r.choice(pool) for _ in range(r.randint(0, size))})
    neg = sorted({r.choice(pool) for _ in range(r.randint(0, 1))} - set(pos)) if negation else []
    if lifted:
        pos = ['d(X)'] + pos
    return pos, neg


def generate(seed, variant, mode, kind):
    r = random.Random(seed * 31 + variant)
    pr = Problem()
    # Occasionally step outside what the subset-minimal kinds admit, so that
    # the refusals are checked too.
    strict = kind == 'min' and r.random() < 0.85
    pool = ABNORMAL if mode == 'reiter' else THEORY
    for _ in range(r.randint(0 if kind not in ('single', 'min') or r.random() < 0.1 else 1, 3)):
        pr.hypotheses.append((r.choice(pool), r.randint(0, 3)))
    # Bodies lean on the hypotheses, so that they matter.
    hypothesis_atoms = [a for a, _ in pr.hypotheses if not is_ab(a)]
    abnormal = [a for a, _ in pr.hypotheses if is_ab(a)] or ABNORMAL
    heads = THEORY + NEGATED
    for _ in range(r.randint(1, 5)):
        lifted = r.random() < 0.3
        pool = (LIFTED + ['a', 'b']) if lifted else THEORY + NEGATED + 4 * hypothesis_atoms
        head = [r.choice(LIFTED if lifted else heads)]
        if r.random() < 0.2 and not strict:
            head = sorted(set(head + [r.choice(LIFTED if lifted else heads)]))
        if mode == 'abductive':
            pos, neg = body(r, pool, lifted, negation=not strict and r.random() < 0.5)
        else:
            pos, neg = body(r, pool, lifted, negation=False, size=1)
            if r.random() < 0.8:
                neg = ['ab(X)' if lifted and r.random() < 0.5 else r.choice(abnormal + ABNORMAL[:1])]
            if not strict and r.random() < 0.1:
                r.choice([pos, neg, head]).append(r.choice(ABNORMAL + ['c', '-ab(1)']))
        pr.rules.append((head, pos, neg))
    for _ in range(r.choice([0, 0, 1, 2])):
        lifted = r.random() < 0.3
        pool = (LIFTED + ['a']) if lifted else THEORY + NEGATED
        pos, neg = body(r, pool, lifted, negation=False, size=2)
        if mode == 'abductive':
            if not strict and r.random() < 0.3:
                neg = [r.choice(pool)]
        else:
            if r.random() < 0.4:
                neg = [r.choice(ABNORMAL)]
            if not strict and r.random() < 0.3:
                r.choice([pos, neg]).append(r.choice(ABNORMAL + ['b']))
        if pos or neg:
            pr.constraints.append((pos, neg))
    # Observations mostly of derivable atoms; under Reiter's diagnosis often
    # negated, so that the normal behaviour contradicts them.
    derivable = sorted({a.replace('X', r.choice('12')) for h, _, _ in pr.rules for a in h if not is_ab(a) and not a.startswith('-')})
    for _ in range(r.randint(0, 2)):
        atom = r.choice(derivable if derivable and r.random() < 0.8 else THEORY)
        if mode == 'reiter' and r.random() < 0.15:
            atom = r.choice(abnormal)
        negated = r.random() < (0.5 if mode == 'reiter' else 0.2) and not (strict and mode == 'abductive')
        pr.observations.append((atom, negated))
    pr.hyp_first = r.random() < 0.3
    return pr


def answer_sets(rules, constraints):
    """Answer sets of a ground program by brute force over the head atoms."""
    candidates = sorted({a for h, _, _ in rules for a in h})
    disjunctive = any(len(h) > 1 for h, _, _ in rules)
    found = []
    for k in range(len(candidates) + 1):
        for m in itertools.combinations(candidates, k):
            m = set(m)
            if any(a.startswith('-') and a[1:] in m for a in m):
                continue
            if any(set(p) <= m and not set(n) & m and not set(h) & m for h, p, n in rules):
                continue
            if any(set(p) <= m and not set(n) & m for p, n in constraints):
                continue
            reduct = [(h, p) for h, p, n in rules if not set(n) & m]
            if not disjunctive:
                least, changed = set(), True
                while changed:
                    changed = False
                    for h, p in reduct:
                        if set(p) <= least and h[0] not in least:
                            least.add(h[0])
                            changed = True
                if least == m:
                    found.append(frozenset(m))
                continue
            minimal = all(any(set(p) <= set(sub) and not set(h) & set(sub) for h, p in reduct)
                          for j in range(len(m)) for sub in itertools.combinations(sorted(m), j))
            if minimal:
                found.append(frozenset(m))
    return found


def refusal(pr, mode, kind):
    rules = pr.ground_rules()
    constraints = pr.ground_constraints()
    if mode == 'reiter':
        minimal = kind == 'min'
        for h, p, n in rules:
            if minimal and len(h) > 1:
                return 'fr_disj'
            if minimal and any(is_ab(a) for a in h):
                return 'fr_head'
            if minimal and any(is_ab(a) for a in p):
                return 'fr_pos'
            if any(not is_ab(a) for a in n):
                return 'fr_neg'
        for p, n in constraints:
            if any(not is_ab(a) for a in n):
                return 'fr_cneg'
        if minimal and any(a.startswith('-ab(') for h, _, _ in rules for a in h):
            return 'fr_neghead'
        if minimal and any(is_ab(a) for p, _ in constraints for a in p):
            return 'fr_cpos'
    if kind == 'single' and not pr.hypotheses:
        return 'single_empty'
    if mode == 'abductive' and kind == 'min':
        if any(len(h) > 1 for h, _, _ in rules):
            return 'fd_disj'
        if any(n for _, _, n in rules) or any(n for _, n in pr.observations) or any(n for _, n in constraints):
            return 'fd_neg'
    return None


def oracle(pr, mode, kind):
    rules = pr.ground_rules()
    constraints = pr.ground_constraints()
    hyps = [a for a, _ in pr.hypotheses]
    pairs = []
    for k in range(len(hyps) + 1):
        if kind == 'single' and k != 1:
            continue
        for s in itertools.combinations(range(len(hyps)), k):
            extra = [([hyps[i]], [], []) for i in s]
            if mode == 'reiter':
                extra += [([a], [], []) for a, n in pr.observations if not n]
            for m in answer_sets(rules + extra, constraints):
                if any((a in m) == n for a, n in pr.observations):
                    continue
                if mode == 'reiter' and any(hyps[i] in m for i in range(len(hyps)) if i not in s):
                    continue
                cost = sum(w for a, w in pr.hypotheses if a in m)
                pairs.append((frozenset(s), cost))
    if kind == 'cost' and pairs:
        best = min(c for _, c in pairs)
        pairs = [p for p in pairs if p[1] == best]
    if kind == 'min':
        sets = {s for s, _ in pairs}
        pairs = [p for p in pairs if not any(t < p[0] for t in sets)]
    return Counter(tuple(sorted(hyps[i] for i in s)) for s, _ in pairs)


def printed(stdout):
    out = Counter()
    for line in stdout.splitlines():
        if line.startswith('Diagnosis:'):
            out[tuple(sorted(line[len('Diagnosis:'):].split()))] += 1
    return out


def run(binary, pr, option, kind):
    with tempfile.TemporaryDirectory() as d:
        files = {'theory.dl': pr.theory_text(), 'h.hyp': pr.hypothesis_text(kind == 'cost'),
                 'o.obs': pr.observation_text()}
        for name, text in files.items():
            with open(os.path.join(d, name), 'w') as f:
                f.write(text)
        order = ['h.hyp', 'theory.dl', 'o.obs'] if pr.hyp_first else ['theory.dl', 'h.hyp', 'o.obs']
        return subprocess.run([binary, '-silent', option] + order, cwd=d, capture_output=True, text=True,
                              timeout=120), files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:60')
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    lo, hi = map(int, args.seeds.split(':'))
    jobs = []
    for variant, (option, mode, kind) in enumerate(KINDS):
        # The subset-minimal kinds get more problems: fewer of them have a
        # diagnosis other than the empty one.
        for seed in range(lo, hi if kind != 'min' else lo + 2 * (hi - lo)):
            jobs.append((seed, option, mode, kind, generate(seed, variant, mode, kind)))
    # The runs are independent; a few at a time keep the checked build's
    # slow start-up from dominating.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda job: run(binary, job[4], job[1], job[3]), jobs))
    counts = Counter()
    for (seed, option, mode, kind, pr), (got, files) in zip(jobs, results):
        refused = refusal(pr, mode, kind)
        if refused:
            ok = got.returncode == 1 and got.stderr == MESSAGES[refused] + '\n' and got.stdout == ''
            expected = 'refusal: ' + MESSAGES[refused]
            counts['refused'] += 1
        else:
            expected = oracle(pr, mode, kind)
            ok = got.returncode == 0 and got.stderr == '' and printed(got.stdout) == expected
            counts['solved'] += 1
        if not ok:
            print('seed %d %s disagrees' % (seed, option))
            for name, text in files.items():
                print('--- %s\n%s' % (name, text), end='')
            print('expected %s\ngot (status %d)\n%s%s' % (expected, got.returncode, got.stdout, got.stderr))
            return 1
    print('%d problems solved and %d refused as expected, 0 failed' % (counts['solved'], counts['refused']))
    return 0


if __name__ == '__main__':
    sys.exit(main())
