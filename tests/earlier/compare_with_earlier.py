#!/usr/bin/env python3
"""Compares this build with an earlier build of Ostrel, byte for byte.

A restructuring of the code must not change what a run prints: this script
runs the programs and options of every end-to-end case, and random programs
of several kinds under the search options, through both builds and compares
standard output, standard error and exit status.  Timing figures of the
statistics and the build date of the banner are masked.

  compare_with_earlier.py NEW_BINARY [--earlier OLD_BINARY] [--seeds A:B] [-j N] [--consts 1,2,3,5]

The earlier binary comes from --earlier or the environment variable
OSTREL_EARLIER_BINARY; without one the script exits with 77 (skipped).  The
random programs need the generators of the shared test tools
(OSTREL_RANDOM_GENERATORS, a folder with difftest.py and bctest.py); without
them only the end-to-end cases are compared.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from run_case import default_binary, parse_case  # noqa: E402

SKIP = 77
TIME = re.compile(rb"\d+\.\d{6}|TIMING ERROR\.")
SECONDS = re.compile(rb"(MC time *: )\S+")
BUILD_DATE = re.compile(rb"(\[build [^/\]]*/)[A-Z][a-z]{2} [ \d]\d \d{4}")

SEARCH_OPTIONS = ["", "-OH-", "--pospts", "--nocomplpt", "--ptcache=1", "--heuristic=1000", "--noGUS",
                  "-stats", "-instantiate", "-wf", "-det", "-n=1", "-OM-"]
KINDS = ["normal", "hcf", "disj", "full", "weak", "aggidb"]


def run(binary, args, cwd, stdin):
    try:
        p = subprocess.run(["ostrel"] + args, executable=binary, cwd=cwd, input=stdin,
                           capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return (b"", b"timeout", -1000)
    mask = lambda text: BUILD_DATE.sub(rb"\1D", SECONDS.sub(rb"\1T", TIME.sub(b"T", text)))
    return (mask(p.stdout), mask(p.stderr), p.returncode)


def compare(new, old, files, args, stdin=b""):
    with tempfile.TemporaryDirectory() as d:
        for name, text in files.items():
            path = os.path.join(d, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        a = run(new, args, d, stdin)
        b = run(old, args, d, stdin)
    if a == b:
        return None
    what = [n for n, x, y in zip(("stdout", "stderr", "status"), a, b) if x != y]
    return "%s differ: args %s\n  new: %r\n  old: %r" % (
        ", ".join(what), " ".join(args), a[:2] + (a[2],), b[:2] + (b[2],))


def case_jobs():
    root = os.path.join(HERE, "..", "e2e", "cases")
    for dirpath, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith(".case"):
                continue
            path = os.path.join(dirpath, name)
            header, sections = parse_case(path)
            import shlex
            files = {s["arg"]: "\n".join(s["lines"]) + ("\n" if s["lines"] else "")
                     for s in sections if s["kind"] == "file"}
            stdin = "".join(l + "\n" for s in sections if s["kind"] == "stdin" for l in s["lines"])
            yield (name, files, shlex.split(header.get("args", "")), stdin.encode(),
                   header.get("binary") or default_binary(path))


def random_jobs(seeds, consts=None):
    folder = os.environ.get("OSTREL_RANDOM_GENERATORS", "/work/shared/tools")
    if not os.path.exists(os.path.join(folder, "difftest.py")):
        print("random programs skipped: no generators in %s" % folder)
        return
    sys.path.insert(0, folder)
    import difftest
    import bctest
    if consts:
        # More constants draw larger programs (the generators' own list).
        difftest.CONSTS[:] = consts.split(",")
    for kind in KINDS:
        for seed in range(*seeds):
            prog = difftest.gen(seed, kind)
            for opt in SEARCH_OPTIONS:
                yield ("%s:%d %s" % (kind, seed, opt), {"p.dl": prog},
                       ["-silent"] + opt.split() + ["p.dl"], b"", "both")
            query = bctest.pick_query(seed, kind, prog)
            for mode in ("-brave", "-cautious"):
                for opt in ("", "-OH-", "-stats"):
                    yield ("%s:%d %s %s" % (kind, seed, mode, opt), {"p.dl": prog + query + "?\n"},
                           ["-silent", mode] + opt.split() + ["p.dl"], b"", "both")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--earlier", default=os.environ.get("OSTREL_EARLIER_BINARY"))
    ap.add_argument("--static", help="the new static binary (compared with EARLIER-static)")
    ap.add_argument("--seeds", default="0:40")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--consts", help="the constants random programs draw from (the generators' default: 1,2,3)")
    a = ap.parse_args()
    a.binary = os.path.abspath(a.binary)
    a.earlier = a.earlier and os.path.abspath(a.earlier)
    a.static = a.static and os.path.abspath(a.static)
    if not a.earlier or not os.path.exists(a.earlier):
        print("no earlier binary given (OSTREL_EARLIER_BINARY): skipped")
        return SKIP
    seeds = tuple(int(x) for x in a.seeds.split(":"))
    pairs = [("ostrel", a.binary, a.earlier)]
    if a.static and os.path.exists(a.static) and os.path.exists(a.earlier + "-static"):
        pairs.append(("static", a.static, a.earlier + "-static"))
    jobs = []
    for name, files, args, stdin, which in list(case_jobs()) + list(random_jobs(seeds, a.consts)):
        for kind, new, old in pairs:
            if which == "both" or which == kind:
                jobs.append((name + " [" + kind + "]", new, old, files, args, stdin))
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
        futures = {pool.submit(compare, new, old, files, args, stdin): name
                   for name, new, old, files, args, stdin in jobs}
        for f in concurrent.futures.as_completed(futures):
            diff = f.result()
            if diff:
                failures += 1
                if failures <= 20:
                    print("DIFF %s: %s" % (futures[f], diff[:3000]))
                else:
                    print("DIFF %s" % futures[f])
    print("compared %d runs, %d differ" % (len(jobs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
