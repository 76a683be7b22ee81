#!/usr/bin/env python3
"""The program that "-instantiate" prints, read back, against the program it
was printed from.

Each program has aggregates over elements of every kind: facts, atoms that
grounding derives from facts, atoms that stay open (a choice, a loop through
default negation) and atoms that nothing derives, with values from 0 to 6:

    a(0). a(2). d(3). a(V) :- d(V). a(4) v na4. a(6) :- not na6. ...
    h1 v h2 :- not #max{V : a(V)} = 3.
    g(X) :- x(X), 2 < #times{V : b(X,V)} <= 12.
    :- o1, #min{V : a(V), not c(V)} > 3.
    :~ o2, not 1 <= #count{V : a(V)} <= 2. [2:1]

Every function (#count, #sum, #times, #min, #max) occurs under every
comparison and both guards, negated or not, in rule bodies (with one or two
head atoms), constraints and weak constraints, over elements with a global
variable, over conjunctions that grounding gives auxiliary atoms, and over
b(1,V) and b(V,V), whose open elements may be the same over different true
ones.  A weak constraint always holds an open atom: one that the facts
violate is not in the listing, whose costs would then lack its weight.

The listing writes a ground aggregate's set as its elements <value:atom>,
which the rule language has no syntax for: reading back, the set of the k-th
aggregate becomes the atoms rb_e<k>(value, i), one for its i-th element,
derived from the element's atom, so that
    h :- 1 <= #sum{<1:a(3)>,<2:a(5)>} <= 1.
reads back as
    h :- 1 <= #sum{RV1, RI1 : rb_e1(RV1, RI1)} <= 1.
    rb_e1(1,0) :- a(3).   rb_e1(2,1) :- a(5).
which under the language's rules has the same meaning, #min and #max over
no true element included (no value: the literal does not fire, negated or
not).  The printed program must read back without error, and its answer sets
restricted to the predicates of the original program (and under weak
constraints its optimal answer sets and their costs) must be those of the
original program.  Each program is listed under the default options and, by
turns, under -OGs- or -OR- -ORdr- (which keeps the auxiliary predicates'
internal names: reading back renames them).

  test_instantiate_read_back.py --binary PATH [--seeds A:B]
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

VALUES = [0, 1, 2, 3, 4, 5, 6]
FUNCTIONS = ['count', 'sum', 'times', 'min', 'max']
# The grounder's options under which the listing is made: the defaults for
# every program, and one of the others by turns.
LISTING_OPTIONS = [(), ('-OGs-',), ('-OR-', '-ORdr-')]


def guard_range(function):
    return {'count': 4, 'sum': 12, 'times': 40, 'min': 7, 'max': 7}[function]


def aggregate_text(r, function, elements):
    """An aggregate literal over the element conjunction given, with one or
    two guards, possibly negated."""
    top = guard_range(function)
    form = r.choice(['op', 'op', 'reversed', 'two'])
    keyword = '#%s{%s}' % (function, elements)
    if form == 'two':
        lo, hi = sorted(r.randint(0, top) for _ in range(2))
        lop, hop = r.choice(['<', '<=']), r.choice(['<', '<='])
        if hi == 0 and hop == '<':  # a strict upper guard of 0 is refused
            hop = '<='
        text = '%d %s %s %s %d' % (lo, lop, keyword, hop, hi)
    elif form == 'reversed':
        op = r.choice(['<', '<=', '=', '>', '>='])
        g = r.randint(1 if op == '>' else 0, top)
        text = '%d %s %s' % (g, op, keyword)
    else:
        op = r.choice(['<', '<=', '=', '>', '>='])
        g = r.randint(1 if op == '<' else 0, top)
        text = '%s %s %d' % (keyword, op, g)
    return ('not ' if r.random() < 0.4 else '') + text


def element_sources(r, atom, value_atom):
    """Rules that make atom a fact, derived at grounding, open, or never
    derived (then usually no rule at all)."""
    kind = r.choice(['fact', 'derived', 'open', 'open', 'loop', 'never'])
    if kind == 'fact':
        return ['%s.' % atom]
    if kind == 'derived':
        return ['%s :- s%d.' % (atom, r.randint(1, 2))]
    if kind == 'open':
        return ['%s v n%s.' % (atom, value_atom)]
    if kind == 'loop':
        return ['%s :- not n%s.' % (atom, value_atom), 'n%s :- not %s.' % (value_atom, atom)]
    return ['%s :- never.' % atom] if r.random() < 0.3 else []


def generate(seed):
    r = random.Random(seed)
    lines = ['s1. s2.', 'x(1). x(2).', 'o1 v o2.', 'o3 :- not o4.', 'o4 :- not o3.']
    for v in sorted(r.sample(VALUES, r.randint(2, 6))):
        lines += element_sources(r, 'a(%d)' % v, 'a%d' % v)
    derived = sorted(r.sample(VALUES, r.randint(0, 2)))
    for v in derived:
        lines.append('d(%d).' % v)
    if derived:
        lines.append('a(V) :- d(V).')
    for x in (1, 2):
        for v in sorted(r.sample(VALUES, r.randint(1, 4))):
            lines += element_sources(r, 'b(%d,%d)' % (x, v), 'b%d_%d' % (x, v))
    for v in sorted(r.sample(VALUES, r.randint(0, 2))):
        lines += element_sources(r, 'c(%d)' % v, 'c%d' % v)
    lower = ['o1', 'o2', 'o3', 'o4', 's1']

    def lower_literals(count):
        out = []
        for atom in sorted(set(r.choice(lower) for _ in range(count))):
            out.append(('not ' if r.random() < 0.3 else '') + atom)
        return out

    def aggregate(variable='V', glob=None):
        function = r.choice(FUNCTIONS)
        if glob:
            elements = '%s : b(%s,%s)' % (variable, glob, variable)
        else:
            elements = r.choice(['%s : a(%s)', '%s : a(%s)', '%s : a(%s), not c(%s)', '%s : a(%s), %s > 1',
                                 '%s : b(1,%s)', '%s : b(%s,%s)'])
            elements = elements.replace('%s', variable)
        return aggregate_text(r, function, elements)

    heads = ['h1', 'h2', 'h3', 'h4']
    for _ in range(r.randint(2, 5)):
        head = ' v '.join(sorted(set(r.choice(heads) for _ in range(r.choice([1, 1, 2])))))
        body = lower_literals(r.randint(0, 1)) + [aggregate()]
        if r.random() < 0.2:
            body.append(aggregate('W'))
        if r.random() < 0.2:
            body.append(r.choice(heads))
        lines.append('%s :- %s.' % (head, ', '.join(body)))
    for _ in range(r.randint(0, 2)):
        lines.append('g(X) :- x(X), %s.' % aggregate('V', 'X'))
    for _ in range(r.randint(0, 2)):
        lines.append(':- %s.' % ', '.join(lower_literals(r.randint(0, 1)) + [aggregate()]))
    if r.random() < 0.4:
        for _ in range(r.randint(1, 3)):
            # An open atom keeps the weak constraint in the listing.
            open_atom = r.choice(['o1', 'o2', 'o3', 'o4'])
            open_atom = ('not ' if r.random() < 0.3 else '') + open_atom
            lines.append(':~ %s, %s. [%d:%d]' % (open_atom, aggregate(), r.randint(1, 3), r.randint(1, 2)))
    return '\n'.join(lines) + '\n'


def run(binary, text, extra=()):
    with tempfile.NamedTemporaryFile('w', suffix='.dl', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        return subprocess.run([binary, '-silent', *extra, path], capture_output=True, text=True, timeout=60)
    finally:
        os.unlink(path)


def split_top(text):
    """The comma-separated parts of text outside parentheses."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch in '([':
            depth += 1
        elif ch in ')]':
            depth -= 1
        elif ch == ',' and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return [p for p in parts if p]


def results(stdout):
    """The answer sets (as frozensets of atoms) with their costs (the text of
    the cost line, or None)."""
    found, last = [], None
    for line in stdout.splitlines():
        line = line.strip()
        if line.startswith('Cost ') and last is not None:
            # The weights by level, without the levels that cost nothing: a
            # listing without weak constraints prints no cost at all.
            cost = sorted((int(level), int(weight)) for weight, level in re.findall(r'\[(\d+):(\d+)\]', line)
                          if int(weight))
            found[-1] = (found[-1][0], tuple(cost) or None)
            continue
        if line.startswith('Best model: '):
            line = line[len('Best model: '):]
        if line.startswith('{') and line.endswith('}'):
            found.append((frozenset(split_top(line[1:-1])), None))
            last = line
    return found


AGGREGATE = re.compile(r'#(count|sum|times|min|max)\{')


# The grounder's auxiliary predicates keep their internal names where the
# rewriting that renames them is off (-OR-).
INTERNAL_NAME = re.compile(r'aux#[A-Za-z0-9_~!#$&|]*')


def read_back(listing):
    """The listing as a program of the rule language: each ground set
    becomes the atoms of a predicate of its own (see the file note), and
    internal predicate names become names of the language."""
    out, extra, counter, renamed = [], [], 0, {}
    for line in listing.splitlines():
        if not line.strip() or line.startswith('%'):
            continue
        line = INTERNAL_NAME.sub(lambda m: renamed.setdefault(m.group(0), 'rb_aux%d' % len(renamed)), line)
        pieces, pos = [], 0
        for match in AGGREGATE.finditer(line):
            if match.start() < pos:
                continue
            end = line.index('}', match.end())
            inner = line[match.end():end]
            counter += 1
            pieces.append(line[pos:match.end()])
            pieces.append('RV%d, RI%d : rb_e%d(RV%d, RI%d)}' % (counter, counter, counter, counter, counter))
            pos = end + 1
            if not (inner.startswith('<') and inner.endswith('>')):
                raise ValueError('an aggregate set that is not ground: ' + line)
            for i, element in enumerate(inner[1:-1].split('>,<')):
                value, atom = element.split(':', 1)
                extra.append('rb_e%d(%s,%d) :- %s.' % (counter, value, i, atom))
        pieces.append(line[pos:])
        out.append(''.join(pieces))
    return '\n'.join(out + extra) + '\n'


def visible(sets, names):
    """The answer sets restricted to the predicates named in names (those of
    the original program: not the auxiliary atoms of the listing, which
    prints the grounder's own as pred0, pred1, ..., nor those of reading
    back)."""
    return {(frozenset(a for a in atoms if a.split('(')[0] in names), cost) for atoms, cost in sets}


def differences(expected, got):
    """A few answer sets that one side has and the other has not."""
    lines = []
    for side, these, those in (('missing', expected, got), ('extra', got, expected)):
        for atoms, cost in sorted(these - those, key=str)[:3]:
            lines.append('%s: {%s} %s' % (side, ', '.join(sorted(atoms)), cost or ''))
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:160')
    args = ap.parse_args()
    probe = run(args.binary, 'a(1) v b.\nh :- #count{V : a(V)} > 0.\n', ['-instantiate'])
    if probe.returncode != 0 or '#count' not in probe.stdout:
        print('skipped: the binary cannot print the instantiation of a program yet')
        return 77
    lo, hi = map(int, args.seeds.split(':'))
    checked = 0
    for seed in range(lo, hi):
        text = generate(seed)
        original = run(args.binary, text)
        if original.returncode != 0:
            print('seed %d: the program itself fails (status %d)\n%s\n%s' % (
                seed, original.returncode, text, original.stderr))
            return 1
        names = set(re.findall(r'[a-z][A-Za-z0-9_]*', text))
        expected = visible(results(original.stdout), names)
        for options in (LISTING_OPTIONS[0], LISTING_OPTIONS[1 + seed % 2]):
            listing = run(args.binary, text, ('-instantiate', *options))
            program = read_back(listing.stdout) if listing.returncode == 0 else ''
            again = run(args.binary, program) if program else None
            got = visible(results(again.stdout), names) if again and again.returncode == 0 else None
            if got != expected:
                print('seed %d %s: the listing read back disagrees\n%s\n--- listing (status %d)\n%s%s'
                      '--- read back (status %s)\n%s%s--- answer sets\n%s' % (
                          seed, ' '.join(options), text, listing.returncode, listing.stdout, listing.stderr,
                          again.returncode if again else '-', program, again.stderr if again else '',
                          differences(expected, got or set())))
                return 1
            checked += 1
    print('%d listings read back, 0 failed' % checked)
    return 0


if __name__ == '__main__':
    sys.exit(main())
