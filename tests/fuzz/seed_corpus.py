#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the end-to-end cases.

Every file a case writes before its run becomes one seed of the target that
reads its kind: ".sql" files seed fuzz_sql, ".plan" files fuzz_planning,
".hyp" and ".obs" files fuzz_diagnosis, every other file fuzz_rule_language
and fuzz_whole_run.  The inputs that once failed (tests/fuzz/regressions/
<target>/) are seeds as well.

  seed_corpus.py CASES_DIR REGRESSIONS_DIR OUT_DIR
"""
import hashlib
import os
import sys


def case_files(path):
    """(name, text) of every '--- file NAME' section of a case."""
    files, name, lines = [], None, []
    with open(path, encoding='utf-8', errors='surrogateescape') as f:
        for line in f:
            if line.startswith('--- '):
                if name is not None:
                    files.append((name, ''.join(lines)))
                parts = line.split()
                name = parts[2] if len(parts) >= 3 and parts[1] == 'file' else None
                lines = []
            elif name is not None:
                lines.append('---' + line[4:] if line.startswith('\\---') else line)
    if name is not None:
        files.append((name, ''.join(lines)))
    return files


def targets_of(name):
    if name.endswith('.sql'):
        return ['fuzz_sql']
    if name.endswith('.plan'):
        return ['fuzz_planning']
    if name.endswith('.hyp') or name.endswith('.obs'):
        return ['fuzz_diagnosis']
    return ['fuzz_rule_language', 'fuzz_whole_run']


def main():
    cases, regressions, out = sys.argv[1:4]
    count = {}
    for root, _, names in os.walk(cases):
        for case in sorted(names):
            if not case.endswith('.case'):
                continue
            for name, text in case_files(os.path.join(root, case)):
                data = text.encode('utf-8', errors='surrogateescape')
                for target in targets_of(name):
                    folder = os.path.join(out, target)
                    os.makedirs(folder, exist_ok=True)
                    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), 'wb') as f:
                        f.write(data)
                    count[target] = count.get(target, 0) + 1
    if os.path.isdir(regressions):
        for target in sorted(os.listdir(regressions)):
            folder = os.path.join(out, target)
            os.makedirs(folder, exist_ok=True)
            for name in sorted(os.listdir(os.path.join(regressions, target))):
                with open(os.path.join(regressions, target, name), 'rb') as f:
                    data = f.read()
                with open(os.path.join(folder, 'regression-' + name), 'wb') as f:
                    f.write(data)
                count[target] = count.get(target, 0) + 1
    for target in sorted(count):
        print(f'{target}: {count[target]} seeds')


if __name__ == '__main__':
    main()
