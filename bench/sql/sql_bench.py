#!/usr/bin/env python3
"""SQL queries over 10^5-row relations, timed end to end against SQLite.

  sql_bench.py BINARY [--families join,reach,chain] [--repeat N]
Families:
  join   emp(id, dept) and dept(dname, mgr), 100000 rows each, joined on the
         department: 100000 result rows;
  reach  the nodes reachable from node 0 in a random graph of 100000 edges
         over 50000 nodes, as a recursive view;
  chain  the same view over a path of 100000 edges: 100000 rounds of one
         new row each.
For each family the script times, as the best of N runs (default 3), the
wall time or, with --cpu, the processor time of the process (steadier on a
busy machine):
  ostrel-sql    ostrel -FS over the facts and the SQL query;
  ostrel-rules  ostrel over the facts and the same query written as rules
                (the grounder's own speed);
  sqlite        sqlite3 running the query over a database file already
                loaded, with an index on every join column;
  sqlite+load   sqlite3 loading the same rows from INSERT statements (one
                transaction) and the indexes, then running the query.
It checks that the three answers have the same number of rows.
"""
import argparse
import os
import random
import resource
import subprocess
import sys
import tempfile
import time


def join_family():
    n = 100000
    emp = [(i, i % 50000) for i in range(n)]
    dept = [(j, 'm%d' % (j % 1000)) for j in range(n)]
    return {
        'tables': {'emp': (('id', 'dept'), emp), 'dept': (('dname', 'mgr'), dept)},
        'indexes': ['CREATE INDEX emp_dept ON emp(dept);', 'CREATE INDEX dept_dname ON dept(dname);'],
        'sql': 'SELECT e.id, d.mgr FROM emp e, dept d WHERE e.dept = d.dname',
        'rules': 'result(I,M) :- emp(I,D), dept(D,M).\n',
    }


def reach_query():
    return {
        'indexes': ['CREATE INDEX edge_src ON edge(src);'],
        'sql': ('WITH RECURSIVE reach(node) AS (\n'
                '  SELECT dst FROM edge WHERE src = 0\n'
                '  UNION SELECT e.dst FROM reach r, edge e WHERE r.node = e.src)\n'
                'SELECT node FROM reach'),
        'rules': 'reach(Y) :- edge(0,Y).\nreach(Y) :- reach(X), edge(X,Y).\nresult(X) :- reach(X).\n',
    }


def reach_family():
    rng = random.Random(1)
    nodes = 50000
    edges = {(rng.randrange(nodes), rng.randrange(nodes)) for _ in range(100000)}
    family = reach_query()
    family['tables'] = {'edge': (('src', 'dst'), sorted(edges))}
    return family


def chain_family():
    family = reach_query()
    family['tables'] = {'edge': (('src', 'dst'), [(i, i + 1) for i in range(100000)])}
    return family


FAMILIES = {'join': join_family, 'reach': reach_family, 'chain': chain_family}


def fact_value(v):
    return str(v)


def sql_value(v):
    return str(v) if isinstance(v, int) else "'%s'" % v


def write_inputs(family, workdir):
    facts = []
    schema = []
    inserts = ['BEGIN;\n']
    for name, (columns, rows) in sorted(family['tables'].items()):
        schema.append('%s(%s)' % (name, ', '.join(columns)))
        facts.extend('%s(%s).\n' % (name, ','.join(map(fact_value, row))) for row in rows)
        inserts.append('CREATE TABLE %s(%s);\n' % (name, ', '.join(columns)))
        inserts.extend('INSERT INTO %s VALUES(%s);\n' % (name, ','.join(map(sql_value, row))) for row in rows)
    inserts.extend(index + '\n' for index in family['indexes'])
    inserts.append('COMMIT;\n')
    paths = {name: os.path.join(workdir, name) for name in
             ('data.dl', 'query.sql', 'rules.dl', 'load.sql', 'query.sqlite', 'db.sqlite')}
    with open(paths['data.dl'], 'w') as f:
        f.writelines(facts)
    with open(paths['query.sql'], 'w') as f:
        f.write('DATALOG SCHEMA %s;\n%s;\n' % (', '.join(schema), family['sql']))
    with open(paths['rules.dl'], 'w') as f:
        f.write(family['rules'])
    with open(paths['load.sql'], 'w') as f:
        f.writelines(inserts)
    with open(paths['query.sqlite'], 'w') as f:
        f.write('.mode tabs\n%s;\n' % family['sql'])
    if os.path.exists(paths['db.sqlite']):
        os.remove(paths['db.sqlite'])
    with open(paths['load.sql']) as f:
        subprocess.run(['sqlite3', paths['db.sqlite']], stdin=f, check=True)
    return paths


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(cmd, stdin_path=None, repeat=3, cpu=False):
    best, out = None, None
    for _ in range(repeat):
        stdin = open(stdin_path) if stdin_path else subprocess.DEVNULL
        start = cpu_of_children() if cpu else time.perf_counter()
        p = subprocess.run(cmd, stdin=stdin, capture_output=True, text=True)
        seconds = (cpu_of_children() if cpu else time.perf_counter()) - start
        if stdin_path:
            stdin.close()
        if p.returncode != 0:
            sys.exit('%s failed (%d):\n%s' % (' '.join(cmd), p.returncode, p.stderr))
        best = seconds if best is None else min(best, seconds)
        out = p.stdout
    return best, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--families', default='join,reach,chain')
    ap.add_argument('--repeat', type=int, default=3)
    ap.add_argument('--cpu', action='store_true', help='processor time (user + system) instead of wall time')
    args = ap.parse_args()
    print('%-8s %8s %13s %13s %9s %12s' % ('family', 'rows', 'ostrel-sql', 'ostrel-rules', 'sqlite',
                                           'sqlite+load'))
    with tempfile.TemporaryDirectory(prefix='ostrel-sql-bench-') as workdir:
        for name in args.families.split(','):
            family = FAMILIES[name]()
            paths = write_inputs(family, workdir)
            sql_time, sql_out = timed([args.binary, '-silent', '-FS', paths['data.dl'], paths['query.sql']],
                                      repeat=args.repeat, cpu=args.cpu)
            rules_time, rules_out = timed([args.binary, '-silent', '-pfilter=result', paths['data.dl'],
                                           paths['rules.dl']], repeat=args.repeat, cpu=args.cpu)
            lite_time, lite_out = timed(['sqlite3', paths['db.sqlite']], paths['query.sqlite'], args.repeat, args.cpu)
            load_time, _ = timed(['sqlite3', ':memory:', '-cmd', '.read %s' % paths['load.sql']],
                                 paths['query.sqlite'], args.repeat, args.cpu)
            rows = sql_out.count('\n')
            answer = rules_out.strip()
            rule_rows = 0 if answer == '{}' else answer.count('result(')
            if rows != rule_rows or rows != lite_out.count('\n'):
                sys.exit('%s: the answers differ: %d, %d and %d rows' % (name, rows, rule_rows,
                                                                          lite_out.count('\n')))
            print('%-8s %8d %12.2fs %12.2fs %8.2fs %11.2fs' % (name, rows, sql_time, rules_time, lite_time,
                                                               load_time))


if __name__ == '__main__':
    main()
