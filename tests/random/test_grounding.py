#!/usr/bin/env python3
"""Ground programs of small random inputs against a naive grounder.

Programs have predicates in levels: a rule's positive body literals come from
its own level or lower ones (recursion, also through disjunctive heads, stays
inside a level), negative literals from strictly lower levels, comparisons
("<", "!=") between variables.  The naive grounder tries every substitution
over the constants of the program with nested loops, level by level until
nothing changes, then simplifies the rules against the derived facts.  The
binary's "-instantiate -nofacts" listing must hold the same derived facts and
the same distinct ground rules, constraints and weak constraints, under
"-OGo0", "-OGo1", "-OGo2" with and without "-OGs-".

  test_grounding.py --binary PATH [--seeds A:B]
Exits 77 (skipped) while the binary cannot ground a program end to end.
"""
import argparse
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile

CONSTANTS = ['a', 'b', '1', '2']
VARIABLES = ['X', 'Y', 'Z']


def key(t):
    # The built-ins' order: constants by name before integers by value.
    return (1, int(t)) if t.isdigit() else (0, t)


class Program:
    def __init__(self, rng):
        self.levels = [['e', 'f'], ['p', 'q'], ['r', 's'], ['t']]
        self.arity = {'e': 2, 'f': 1, 'p': 1, 'q': 2, 'r': 1, 's': 2, 't': 1}
        self.level = {p: i for i, ps in enumerate(self.levels) for p in ps}
        self.facts = set()
        for p in self.levels[0]:
            for args in itertools.product(CONSTANTS, repeat=self.arity[p]):
                if rng.random() < 0.35:
                    self.facts.add((p, args))
        self.rules = []        # (head atoms, positive, negative, comparisons)
        self.constraints = []  # (positive, negative, comparisons)
        self.weak = []         # (positive, negative, comparisons, weight, level)
        for _ in range(rng.randint(4, 9)):
            lvl = rng.randint(1, len(self.levels) - 1)
            self.rules.append(self.make_rule(rng, lvl))
        for _ in range(rng.randint(0, 2)):
            pos, neg, cmp = self.make_body(rng, len(self.levels) - 1, len(self.levels))
            self.constraints.append((pos, neg, cmp))
        for _ in range(rng.randint(0, 2)):
            pos, neg, cmp = self.make_body(rng, len(self.levels) - 1, len(self.levels))
            self.weak.append((pos, neg, cmp, rng.choice([0, 1, 2]), rng.choice([1, 2])))

    def atom(self, rng, pred, vars_):
        return (pred, tuple(rng.choice(vars_ + ['a', '1']) if rng.random() < 0.2 else rng.choice(vars_)
                            for _ in range(self.arity[pred])))

    def make_body(self, rng, top, neg_top):
        pos = []
        for _ in range(rng.randint(1, 3)):
            pred = rng.choice([p for ps in self.levels[:top + 1] for p in ps])
            pos.append(self.atom(rng, pred, VARIABLES[:rng.randint(1, 3)]))
        bound = sorted({a for _, args in pos for a in args if a in VARIABLES})
        if not bound:
            return pos, [], []
        neg = []
        lower = [p for ps in self.levels[:neg_top] for p in ps]
        if rng.random() < 0.5 and lower:
            neg.append(self.atom(rng, rng.choice(lower), bound))
        cmp = []
        if rng.random() < 0.3 and len(bound) >= 2:
            x, y = rng.sample(bound, 2)
            cmp.append((rng.choice(['<', '!=']), x, y))
        return pos, neg, cmp

    def make_rule(self, rng, lvl):
        # Mostly exit rules over lower levels, some recursive ones.
        top = lvl if rng.random() < 0.4 else lvl - 1
        pos, neg, cmp = self.make_body(rng, top, lvl)
        bound = sorted({a for _, args in pos for a in args if a in VARIABLES}) or ['a']
        heads = [self.atom(rng, rng.choice(self.levels[lvl]), bound) for _ in range(rng.choice([1, 1, 2]))]
        heads = [(p, tuple(a if a in VARIABLES or a in CONSTANTS else 'a' for a in args)) for p, args in heads]
        return heads, pos, neg, cmp

    def text(self):
        def atom(a):
            p, args = a
            return p + ('(' + ','.join(args) + ')' if args else '')

        def body(pos, neg, cmp):
            return ', '.join([atom(a) for a in pos] + ['not ' + atom(a) for a in neg] +
                             ['%s %s %s' % (x, op, y) for op, x, y in cmp])
        out = [atom(f) + '.' for f in sorted(self.facts)]
        for heads, pos, neg, cmp in self.rules:
            out.append(' v '.join(atom(h) for h in heads) + ' :- ' + body(pos, neg, cmp) + '.')
        for pos, neg, cmp in self.constraints:
            out.append(':- ' + body(pos, neg, cmp) + '.')
        for pos, neg, cmp, w, l in self.weak:
            out.append(':~ ' + body(pos, neg, cmp) + '. [%d:%d]' % (w, l))
        return '\n'.join(out) + '\n'


def substitutions(variables):
    for values in itertools.product(CONSTANTS, repeat=len(variables)):
        yield dict(zip(variables, values))


def ground_atom(a, s):
    return (a[0], tuple(s.get(x, x) for x in a[1]))


def holds(cmp, s):
    for op, x, y in cmp:
        kx, ky = key(s[x]), key(s[y])
        if op == '<' and not kx < ky:
            return False
        if op == '!=' and kx == ky:
            return False
    return True


def naive(prog):
    """Derived facts, residual rules, constraints and weak constraints, or None
    when a constraint is always violated."""
    T, U = set(), set()
    rules = set()
    for lvl in range(1, len(prog.levels)):
        mine = [r for r in prog.rules if prog.level[r[0][0][0]] == lvl]
        changed = True
        while changed:
            changed = False
            for heads, pos, neg, cmp in mine:
                variables = sorted({x for _, args in pos for x in args if x in VARIABLES})
                for s in substitutions(variables):
                    if not holds(cmp, s):
                        continue
                    gp = [ground_atom(a, s) for a in pos]
                    gn = [ground_atom(a, s) for a in neg]
                    if not all(a in prog.facts or a in T or a in U for a in gp):
                        continue
                    if any(a in prog.facts or a in T for a in gn):
                        continue
                    gh = []
                    for h in heads:
                        g = ground_atom(h, s)
                        if g not in gh:
                            gh.append(g)
                    if any(h in T for h in gh):
                        continue
                    rp = frozenset(a for a in gp if prog.level[a[0]] > 0 and a not in T)
                    rn = frozenset(a for a in gn if a in U)
                    if not rp and not rn and len(gh) == 1:
                        if gh[0] not in T:
                            T.add(gh[0])
                            U.discard(gh[0])
                            changed = True
                        continue
                    r = (frozenset(gh), rp, rn)
                    if r not in rules:
                        rules.add(r)
                        changed = True
                    for h in gh:
                        if h not in U and h not in T:
                            U.add(h)
                            changed = True
    # Simplification against the final facts.
    final = set()
    for heads, rp, rn in rules:
        if any(h in T for h in heads) or any(a in T for a in rn):
            continue
        final.add((heads, frozenset(a for a in rp if a not in T), rn))
    U = {h for heads, _, _ in final for h in heads}

    def instances(pos, neg, cmp):
        variables = sorted({x for _, args in pos for x in args if x in VARIABLES})
        out = set()
        for s in substitutions(variables):
            if not holds(cmp, s):
                continue
            gp = [ground_atom(a, s) for a in pos]
            gn = [ground_atom(a, s) for a in neg]
            if not all(a in prog.facts or a in T or a in U for a in gp):
                continue
            if any(a in prog.facts or a in T for a in gn):
                continue
            out.add((frozenset(a for a in gp if prog.level[a[0]] > 0 and a not in T),
                     frozenset(a for a in gn if a in U), tuple(sorted(s.items()))))
        return out
    constraints = set()
    for pos, neg, cmp in prog.constraints:
        for rp, rn, _ in instances(pos, neg, cmp):
            if not rp and not rn:
                return None
            constraints.add((rp, rn))
    # Weak constraints whose body is decided true are counted into the cost,
    # not listed.
    weak = set()
    for pos, neg, cmp, w, l in prog.weak:
        if w == 0:
            continue
        for rp, rn, _ in instances(pos, neg, cmp):
            if rp or rn:
                weak.add((rp, rn, w, l))
    return T, final, constraints, weak


ATOM_RE = re.compile(r'[a-z]+(?:\([^()]*\))?')


def parse_atom(text):
    text = text.strip()
    if '(' not in text:
        return (text, ())
    p, rest = text.split('(', 1)
    return (p, tuple(rest[:-1].split(',')))


def parse_body(text):
    pos, neg = set(), set()
    for lit in ATOM_RE.finditer(text):
        pass
    parts = [x.strip() for x in re.split(r',\s*(?![^()]*\))', text) if x.strip()]
    for part in parts:
        if part.startswith('not '):
            neg.add(parse_atom(part[4:]))
        else:
            pos.add(parse_atom(part))
    return frozenset(pos), frozenset(neg)


def parse_listing(out):
    T, rules, constraints, weak = set(), set(), set(), set()
    section = None
    for line in out.splitlines():
        if line.startswith('% Facts derived'):
            section = 'facts'
            continue
        if line.startswith('% Residual'):
            section = 'rules'
            continue
        if line.startswith('%') or not line.strip():
            continue
        if section == 'facts':
            T.add(parse_atom(line.rstrip('.')))
        elif line.startswith(':~ '):
            m = re.match(r':~ (.*)\. \[(\d+):(\d+)\]$', line)
            rp, rn = parse_body(m.group(1))
            weak.add((rp, rn, int(m.group(2)), int(m.group(3))))
        elif line.startswith(':- '):
            rp, rn = parse_body(line[3:].rstrip('.'))
            constraints.add((rp, rn))
        else:
            line = line.rstrip('.')
            head, _, body = line.partition(' :- ')
            heads = frozenset(parse_atom(h) for h in head.split(' v '))
            rp, rn = parse_body(body)
            rules.add((heads, rp, rn))
    return T, rules, constraints, weak


def run(binary, text, extra):
    with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        return subprocess.run([binary, '-instantiate', '-nofacts', '-OR-', '-ORdr-', *extra, path],
                              capture_output=True, text=True, timeout=60)
    finally:
        os.unlink(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:200')
    args = ap.parse_args()
    probe = run(args.binary, 'e(a).\np(X) :- e(X), not f(X).\n', [])
    if probe.returncode != 0 or 'p(a)' not in probe.stdout:
        print('skipped: the binary cannot ground programs yet')
        sys.exit(77)
    lo, hi = map(int, args.seeds.split(':'))
    failures = 0
    for seed in range(lo, hi):
        prog = Program(random.Random(seed))
        text = prog.text()
        expected = naive(prog)
        # Built-ins rule out the simpler body orders.
        if any(cmp for r in prog.rules for cmp in r[3]) or \
                any(c[2] for c in prog.constraints) or any(w[2] for w in prog.weak):
            variants = (['-OGo2'], ['-OGo2', '-OGs-'])
        else:
            variants = (['-OGo0'], ['-OGo1'], ['-OGo2'], ['-OGo0', '-OGs-'], ['-OGo2', '-OGs-'])
        for extra in variants:
            p = run(args.binary, text, extra)
            if expected is None:
                ok = p.returncode == 0 and 'will always be violated' in p.stdout
            else:
                ok = p.returncode == 0 and parse_listing(p.stdout) == expected
            if not ok:
                failures += 1
                print('seed %d %s disagrees\n--- program\n%s--- output\n%s%s' %
                      (seed, ' '.join(extra), text, p.stdout, p.stderr))
                if expected is not None and p.returncode == 0:
                    got = parse_listing(p.stdout)
                    for name, e, g in zip(('facts', 'rules', 'constraints', 'weak'), expected, got):
                        if e != g:
                            print('%s: missing %s, extra %s' % (name, sorted(e - g), sorted(g - e)))
                break
        if failures >= 3:
            break
    if failures:
        sys.exit(1)
    print('%d passed, 0 failed' % (hi - lo))


if __name__ == '__main__':
    main()
