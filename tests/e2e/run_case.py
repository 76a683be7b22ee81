#!/usr/bin/env python3
"""Runs one end-to-end case file against the ostrel binaries.

A case file reads like documentation of one behaviour:

    # What the case shows (comment lines start with '#').
    args: -silent prog.dl
    binary: both
    --- file prog.dl
    a :- not b.
    b :- not a.
    --- stdout sets
    {a}
    {b}
    --- status
    0

Header lines (before the first '---' section), all optional:
    args:    the command line after the program name, split like a shell
             would (shlex); the files of the case are written to a fresh
             temporary directory, which is the working directory of the run.
    binary:  ostrel, static, or both.  A case that asks for the static binary
             is skipped (exit 77) when it was not built.
    timeout: seconds, default 60.

Which executables run a case: every case runs on both `ostrel` and
`ostrel-static` (the earlier variant), except
  - the cases under cases/earlier/, which show the earlier variant's own
    behaviour and run on `ostrel-static` only;
  - the shared cases named in earlier_differences.txt, whose output is one of
    the documented differences of the earlier variant: they run on `ostrel`
    only, and each names the case under cases/earlier/ that shows the
    earlier variant's side;
  - a case whose header names the binary.

Sections:
    --- file NAME      a file written before the run (any number of them)
    --- stdin          text fed to standard input (default: nothing)
    --- stdout [MODE]  expected standard output
    --- stderr [MODE]  expected standard error
    --- status         expected exit status (default 0)

A stream without a section must be empty.  Modes:
    exact   (default) the text must match to the byte, but a missing final
            line end in the case file is not significant.
    sets    answer-set lines ("{...}", also after "Best model: " or
            "Current model [maybe not optimal]: ") are compared as sets of
            atoms, and every run of consecutive answer sets (each with the
            "Cost" lines and blank lines that follow it) as a multiset; all
            other lines must match exactly and in order.
    regex   line by line, each expected line is a Python regular expression
            that must match the whole actual line.
    contains  each expected line is a Python regular expression that must
            match a whole actual line, in order; other lines may come
            between them.
    plans   the plans of the planning front-end, compared as a multiset of
            records: a record ends with its "PLAN" line (and the lines after
            it up to the next "STATE 0: " or "PLAN" line); blank lines are
            not compared, and a "STATE" line lists its literals in any
            order.
    ignore  the stream is not checked.
Inside a section, a line "\\---" stands for a literal line starting with "---".
"""
import argparse
import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "cases")
DIFFERENCES = os.path.join(HERE, "earlier_differences.txt")


def documented_differences():
    """The cases of earlier_differences.txt: "CASE  EARLIER-CASE  reason"."""
    listed = {}
    with open(DIFFERENCES, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                words = line.split()
                if not os.path.exists(os.path.join(CASES, words[1])):
                    raise SystemExit("%s: no case %s" % (DIFFERENCES, words[1]))
                listed[words[0]] = words[1]
    return listed


def default_binary(case):
    rel = os.path.relpath(os.path.abspath(case), CASES).replace(os.sep, "/")
    if rel.startswith("earlier/"):
        return "static"
    if rel in documented_differences():
        return "ostrel"
    return "both"


def parse_case(path):
    header = {}
    sections = []
    current = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for line in lines:
        if line.startswith("--- "):
            words = line[4:].split()
            current = {"kind": words[0], "arg": words[1] if len(words) > 1 else None, "lines": []}
            sections.append(current)
            continue
        if current is None:
            if not line.strip() or line.startswith("#"):
                continue
            key, _, value = line.partition(":")
            header[key.strip()] = value.strip()
            continue
        if line.startswith("\\---"):
            line = line[1:]
        current["lines"].append(line)
    return header, sections


def split_atoms(body):
    """Splits the inside of "{...}" at top-level ", "."""
    atoms, depth, start = [], 0, 0
    in_string = False
    for i, ch in enumerate(body):
        if ch == '"':
            in_string = not in_string
        elif in_string:
            continue
        elif ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        elif ch == "," and depth == 0:
            atoms.append(body[start:i].strip())
            start = i + 1
    if body.strip():
        atoms.append(body[start:].strip())
    return atoms


ANSWER_SET = re.compile(r"^(Best model: |Current model \[maybe not optimal\]: )?\{(.*)\}$")


def normalise_sets(lines):
    out = []
    i = 0
    while i < len(lines):
        if not ANSWER_SET.match(lines[i]):
            out.append(("line", lines[i]))
            i += 1
            continue
        records = []
        while i < len(lines) and ANSWER_SET.match(lines[i]):
            m = ANSWER_SET.match(lines[i])
            record = [(m.group(1) or "") + "{" + ", ".join(sorted(split_atoms(m.group(2)))) + "}"]
            i += 1
            while i < len(lines) and (lines[i].startswith("Cost (") or lines[i] == ""):
                record.append(lines[i])
                i += 1
            records.append(tuple(record))
        out.append(("sets", tuple(sorted(records))))
    return out


PLAN_LITERALS = re.compile(r"^(STATE [0-9]+: )(.*)$")


def plan_records(lines):
    """Records of plan output: a record ends with its "PLAN" line and takes
    the lines after it until the next "STATE 0: " or "PLAN" line; blank
    lines are left out."""
    records, current = [], []
    for line in lines:
        if not line:
            continue
        starts = line.startswith("STATE 0: ") or line.startswith("PLAN")
        if starts and any(l.startswith("PLAN") for l in current):
            records.append(tuple(current))
            current = []
        m = PLAN_LITERALS.match(line)
        if m:
            line = m.group(1) + ", ".join(sorted(split_atoms(m.group(2))))
        current.append(line)
    if current:
        records.append(tuple(current))
    return sorted(records)


def render(normalised):
    text = []
    for kind, value in normalised:
        if kind == "line":
            text.append(value)
        else:
            for record in value:
                text.extend(record)
    return text


def compare(stream, mode, expected_lines, actual_text):
    if mode == "ignore":
        return None
    actual_lines = actual_text.split("\n")
    if actual_lines and actual_lines[-1] == "":
        actual_lines.pop()
    if mode == "exact":
        expected_text = "\n".join(expected_lines) + ("\n" if expected_lines else "")
        if actual_text == expected_text or actual_text + "\n" == expected_text:
            return None
        return diff(stream, expected_lines, actual_lines) or \
            "%s: differs only in line ends: expected %r, got %r" % (stream, expected_text, actual_text)
    if mode == "sets":
        want = normalise_sets(expected_lines)
        got = normalise_sets(actual_lines)
        if want == got:
            return None
        return diff(stream, render(want), render(got))
    if mode == "regex":
        ok = len(expected_lines) == len(actual_lines) and all(
            re.fullmatch(e, a) for e, a in zip(expected_lines, actual_lines))
        if ok:
            return None
        return diff(stream, expected_lines, actual_lines) or "%s: regex mismatch" % stream
    if mode == "contains":
        position = 0
        for e in expected_lines:
            while position < len(actual_lines) and not re.fullmatch(e, actual_lines[position]):
                position += 1
            if position == len(actual_lines):
                return "%s: no line matches %r in order\n%s" % (stream, e, actual_text)
            position += 1
        return None
    if mode == "plans":
        want, got = plan_records(expected_lines), plan_records(actual_lines)
        if want == got:
            return None
        return diff(stream, [l for r in want for l in r], [l for r in got for l in r])
    raise SystemExit("unknown mode %r" % mode)


def diff(stream, expected, actual):
    lines = list(difflib.unified_diff(expected, actual, "expected " + stream, "actual " + stream, lineterm=""))
    return "\n".join(lines)


def run(binary, header, sections, workdir):
    for s in sections:
        if s["kind"] == "file":
            path = os.path.join(workdir, s["arg"])
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(s["lines"]) + ("\n" if s["lines"] else ""))
    stdin = "".join(l + "\n" for s in sections if s["kind"] == "stdin" for l in s["lines"])
    args = shlex.split(header.get("args", ""))
    return subprocess.run([binary] + args, input=stdin.encode(), cwd=workdir,
                          capture_output=True, timeout=float(header.get("timeout", 60)))


def check(binary, label, header, sections):
    with tempfile.TemporaryDirectory(prefix="ostrel-case-") as workdir:
        try:
            result = run(binary, header, sections, workdir)
        except subprocess.TimeoutExpired:
            return ["%s: timed out" % label]
    failures = []
    expected = {s["kind"]: s for s in sections if s["kind"] in ("stdout", "stderr", "status")}
    for stream, data in (("stdout", result.stdout), ("stderr", result.stderr)):
        section = expected.get(stream)
        mode = (section["arg"] if section else None) or "exact"
        problem = compare(stream, mode, section["lines"] if section else [],
                          data.decode("utf-8", errors="replace"))
        if problem:
            failures.append("%s: %s" % (label, problem))
    want_status = int("".join(expected["status"]["lines"]).strip() or 0) if "status" in expected else 0
    # Python reports a death by signal as a negative code.
    if result.returncode != want_status:
        failures.append("%s: exit status %d, expected %d" % (label, result.returncode, want_status))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--static-binary", default="")
    parser.add_argument("case")
    options = parser.parse_args()
    header, sections = parse_case(options.case)
    which = header.get("binary") or default_binary(options.case)
    binaries = []
    if which in ("ostrel", "both"):
        binaries.append(("ostrel", options.binary))
    if which in ("static", "both"):
        if not options.static_binary:
            if which == "static":
                print("skipped: the static binary was not built")
                return SKIP
        else:
            binaries.append(("ostrel-static", options.static_binary))
    failures = []
    for label, binary in binaries:
        failures += check(binary, label, header, sections)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
