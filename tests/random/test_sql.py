#!/usr/bin/env python3
"""SQL queries over small random databases, against SQLite.

Each seed makes three relations of random arity with a few rows over the
values a, b, c, 1, 2, 3 (some relations empty), and one query: a union of one
to three selects, each a join of one to three correlations (self-joins
through aliases, and now and then a correlation nothing mentions) under a
conjunction of equalities between columns and with integers; selects may
list integers; every fifth query or so reads a view, recursive (transitive
closure style, the view named once in its recursive select) or not.  The
rows that "ostrel -FS" prints must be the rows that SQLite's sqlite3 prints
for the same query over the same data, as sets.

About every third seed splits the run into two SQL files, each with its own
schema declaration and a first query of the same width, followed by up to two
further queries of any width, which are not printed: the printed rows must
then be those of both first queries together.

  test_sql.py --binary PATH [--seeds A:B]
Exits 77 (skipped) when sqlite3 is not installed.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

VALUES = ['a', 'b', 'c', '1', '2', '3']


def sql_value(v):
    return v if v.isdigit() else "'%s'" % v


class Database:
    def __init__(self, rng):
        self.schemas = {}
        self.rows = {}
        for i in range(1, 4):
            name = 'r%d' % i
            arity = rng.randint(1, 3)
            self.schemas[name] = ['c%d%d' % (i, k) for k in range(arity)]
            size = 0 if rng.random() < 0.1 else rng.randint(1, 6)
            self.rows[name] = {tuple(rng.choice(VALUES) for _ in range(arity)) for _ in range(size)}

    def facts(self):
        return ''.join('%s(%s).\n' % (name, ','.join(row))
                       for name, rows in sorted(self.rows.items()) for row in sorted(rows))

    def sqlite_tables(self):
        out = []
        for name, columns in sorted(self.schemas.items()):
            out.append('CREATE TABLE %s(%s);\n' % (name, ', '.join(columns)))
            for row in sorted(self.rows[name]):
                out.append('INSERT INTO %s VALUES(%s);\n' % (name, ', '.join(map(sql_value, row))))
        return ''.join(out)


class QueryMaker:
    def __init__(self, rng, schemas):
        self.rng = rng
        self.schemas = dict(schemas)  # relation -> columns, views included

    def select(self, width, relations, must_use=None):
        """A select of the given width over correlations of the relations;
        must_use names a relation that must appear exactly once."""
        rng = self.rng
        count = rng.randint(1, 3)
        chosen = [rng.choice(relations) for _ in range(count)]
        if must_use is not None:
            chosen = [r for r in chosen if r != must_use][:2] + [must_use]
            rng.shuffle(chosen)
        # A relation listed once sometimes goes without an alias.
        correlations = [(r if chosen.count(r) == 1 and rng.random() < 0.3 else 't%d' % i, r)
                        for i, r in enumerate(chosen)]
        columns = [(c, col, r) for c, r in correlations for col in self.schemas[r]]
        # A relation listed once may be referred to without its correlation
        # (its column names are unique to it).
        once = {r for r in chosen if chosen.count(r) == 1}

        def reference(column):
            c, col, r = column
            return col if r in once and rng.random() < 0.3 else '%s.%s' % (c, col)

        items = []
        for _ in range(width):
            if rng.random() < 0.1:
                items.append(rng.choice(['1', '2', '7']))
            else:
                items.append(reference(rng.choice(columns)))
        conditions = []
        for _ in range(rng.randint(0, 3)):
            left = reference(rng.choice(columns))
            if rng.random() < 0.3:
                conditions.append('%s = %s' % (left, rng.choice(['1', '2', '3'])))
            else:
                conditions.append('%s = %s' % (left, reference(rng.choice(columns))))
        # Two different integers on one class would be refused; keep at
        # most one integer condition per query so that never happens.
        numbered = [c for c in conditions if c.split(' = ')[1].isdigit()]
        conditions = [c for c in conditions if not c.split(' = ')[1].isdigit()] + numbered[:1]
        text = 'SELECT %s FROM %s' % (', '.join(items), ', '.join(
            r if c == r else '%s %s' % (r, c) for c, r in correlations))
        if conditions:
            text += ' WHERE ' + ' AND '.join(conditions)
        return text

    def union(self, width, relations, count=None):
        count = count or self.rng.randint(1, 3)
        return '\nUNION '.join(self.select(width, relations) for _ in range(count))


def make_query(rng, db, width=None, views=('reach', 'view')):
    """A query of the given width (random when None); views names the
    recursive view and the other one it may define, which must be new to
    the run."""
    maker = QueryMaker(rng, db.schemas)
    base = sorted(db.schemas)
    if width is None:
        width = rng.randint(1, 3)
    reach, other = views
    roll = rng.random()
    if roll < 0.2:
        # A recursive view: base selects, then one select that reads the view.
        arity = rng.randint(1, 3)
        columns = ['v%d' % k for k in range(arity)]
        maker.schemas[reach] = columns
        body = maker.union(arity, base, rng.randint(1, 2)) + '\nUNION ' + \
            maker.select(arity, base, must_use=reach)
        view = 'WITH RECURSIVE %s(%s) AS (\n%s\n)\n' % (reach, ', '.join(columns), body)
        return view + maker.union(width, base + [reach])
    if roll < 0.3:
        arity = rng.randint(1, 3)
        columns = ['w%d' % k for k in range(arity)]
        maker.schemas[other] = columns
        view = 'WITH %s(%s) AS (%s)\n' % (other, ', '.join(columns), maker.union(arity, base))
        return view + maker.union(width, base + [other])
    return maker.union(width, base)


def query_width(query):
    """The width of the final select list of a query made above."""
    last = query.split('SELECT ')[-1]
    return len(last.split(' FROM ')[0].split(', '))


def make_files(seed, db, query):
    """The queries of each SQL file of the run: the first query of each file
    is printed.  Drawn from a generator of their own, so that the first
    file's first query stays that of the seed alone."""
    rng = random.Random('files %d' % seed)
    if rng.random() >= 0.35:
        return [[query]]
    width = query_width(query)
    files = [[query], [make_query(rng, db, width, ('reach2', 'view2'))]]
    for number, queries in enumerate(files):
        for later in range(rng.randint(0, 2)):
            queries.append(make_query(rng, db, None, ('reach%d%d' % (number, later),
                                                      'view%d%d' % (number, later))))
    return files


def ostrel_rows(binary, db, files, workdir):
    data = os.path.join(workdir, 'data.dl')
    with open(data, 'w') as f:
        f.write(db.facts())
    sqls = []
    for number, queries in enumerate(files):
        sqls.append(os.path.join(workdir, 'query%d.sql' % number))
        with open(sqls[-1], 'w') as f:
            f.write('DATALOG SCHEMA %s;\n' % ', '.join(
                '%s(%s)' % (name, ', '.join(cols)) for name, cols in sorted(db.schemas.items())))
            f.write(''.join(query + ';\n' for query in queries))
    p = subprocess.run([binary, '-silent', '-FS', data] + sqls, capture_output=True, text=True)
    if p.returncode != 0 or p.stderr:
        return None, p
    lines = p.stdout.split('\n')
    assert lines[-1] == ''
    rows = [tuple(v for v in line.split('\t') if v) for line in lines[:-1]]
    if len(set(rows)) != len(rows):
        return None, p
    return set(rows), p


def sqlite_rows(db, query):
    script = db.sqlite_tables() + '.mode tabs\n' + query + ';\n'
    p = subprocess.run(['sqlite3', '-batch', ':memory:'], input=script, capture_output=True, text=True)
    if p.returncode != 0 or p.stderr:
        raise SystemExit('sqlite3 refused the query:\n%s\n%s' % (query, p.stderr))
    return {tuple(line.split('\t')) for line in p.stdout.splitlines()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default='0:200')
    args = ap.parse_args()
    if shutil.which('sqlite3') is None:
        print('skipped: sqlite3 is not installed')
        sys.exit(77)
    lo, hi = map(int, args.seeds.split(':'))
    failures = 0
    with tempfile.TemporaryDirectory(prefix='ostrel-sql-') as workdir:
        for seed in range(lo, hi):
            rng = random.Random(seed)
            db = Database(rng)
            query = make_query(rng, db)
            files = make_files(seed, db, query)
            expected = set()
            for queries in files:
                expected |= sqlite_rows(db, queries[0])
            got, p = ostrel_rows(args.binary, db, files, workdir)
            if got != expected:
                failures += 1
                text = ''.join('--- file %d\n%s' % (number, ''.join(q + ';\n' for q in queries))
                               for number, queries in enumerate(files))
                print('seed %d disagrees\n--- data\n%s%s--- ostrel (status %d)\n%s%s'
                      '--- sqlite\n%s' % (seed, db.facts(), text, p.returncode, p.stdout, p.stderr,
                                          ''.join('\t'.join(r) + '\n' for r in sorted(expected))))
                if failures >= 3:
                    break
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
