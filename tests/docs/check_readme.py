#!/usr/bin/env python3
"""Runs the worked examples of the README and compares them with the program.

The README shows two kinds of checked block:

  - a file block, a fenced block whose info string names a file under
    examples/ after the language word:

        ```text examples/blocks.plan
        fluents: ...
        ```

    Its text must equal the file's text.

  - a console block, a fenced block with the info string "console".  Each
    line that starts with "$ " is a shell command; the lines after it, up to
    the next command or the end of the block, are what it prints, standard
    output and standard error together as a terminal shows them:

        ```console
        $ ostrel -silent examples/colouring.dl
        {node(1), ...}
        $ echo $?
        0
        ```

    Commands run with bash in the source folder, with "ostrel" on the PATH
    naming the binary under test; "$?" in a command is the status of the
    command before it in the same block, so "echo $?" shows (and checks) an
    exit status.

Comparison is exact, except for what differs from run to run or from build
to build: timer values (seconds with six decimals, as "-stats" prints them)
and the banner line "Ostrel [build ...]" match any value; white space at the
end of a line and blank lines at the end of an output are not compared.

Every file under examples/ must be named by some command, so that each one
runs.  With --update the outputs in the README are replaced by what the
program prints now (lines that differ only in the parts above are kept), for
review with git diff; so is the text of every file block.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

FENCE = re.compile(r"^(```+|~~~+)\s*(.*)$")
TIMER = re.compile(r"\b\d+\.\d{6}\b")
BANNER = re.compile(r"Ostrel \[build [^\]]*\]")


class Block:
    """A fenced block: its info string and the line numbers of its text."""

    def __init__(self, info, first, lines):
        self.info = info.split()
        self.first = first  # index in the README of the first text line
        self.lines = lines


class Command:
    """One "$ " line of a console block and the output lines shown after it."""

    def __init__(self, text, line, output_start, output):
        self.text = text
        self.line = line  # README line number, 1-based
        self.output_start = output_start  # index of the first output line
        self.output = output


def read_blocks(lines):
    blocks = []
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        fence = match.group(1)
        start = i + 1
        end = start
        while end < len(lines) and not lines[end].startswith(fence):
            end += 1
        blocks.append(Block(match.group(2), start, lines[start:end]))
        i = end + 1
    return blocks


def commands_of(block):
    commands = []
    for offset, line in enumerate(block.lines):
        if line.startswith("$ "):
            commands.append(Command(line[2:], block.first + offset + 1, block.first + offset + 1, []))
        elif commands:
            commands[-1].output.append(line)
    return commands


def normalise(lines):
    out = [BANNER.sub("Ostrel [build ...]", TIMER.sub("<time>", line)).rstrip() for line in lines]
    while out and out[-1] == "":
        out.pop()
    return out


def run(command, status_before, bindir):
    env = dict(os.environ)
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
    env["LC_ALL"] = "C"
    script = "(exit %d)\n%s\n" % (status_before, command)
    result = subprocess.run(["bash", "-c", script], cwd=SOURCE, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    text = result.stdout.decode("utf-8", errors="replace")
    return text.split("\n") if text else [], result.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", required=True, help="the ostrel binary to run as \"ostrel\"")
    parser.add_argument("--readme", default=os.path.join(SOURCE, "README.md"))
    parser.add_argument("--update", action="store_true", help="write the program's outputs into the README")
    args = parser.parse_args()

    with open(args.readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks = read_blocks(lines)
    failures = []
    named = set()
    replacements = []  # (start index, old length, new lines), for --update

    with tempfile.TemporaryDirectory() as bindir:
        os.symlink(os.path.abspath(args.binary), os.path.join(bindir, "ostrel"))
        commands = 0
        for block in blocks:
            if len(block.info) >= 2 and block.info[1].startswith("examples/"):
                path = os.path.join(SOURCE, block.info[1])
                if not os.path.isfile(path):
                    failures.append("README line %d: no file %s" % (block.first, block.info[1]))
                    continue
                with open(path, encoding="utf-8") as f:
                    text = f.read().rstrip("\n").split("\n")
                if block.lines != text:
                    if args.update:
                        replacements.append((block.first, len(block.lines), text))
                        continue
                    diff = difflib.unified_diff(block.lines, text, "README.md", block.info[1], lineterm="")
                    failures.append("README line %d: the text of %s differs:\n%s" %
                                    (block.first, block.info[1], "\n".join(diff)))
                continue
            if not block.info or block.info[0] != "console":
                continue
            status = 0
            for command in commands_of(block):
                commands += 1
                named.update(re.findall(r"examples/[A-Za-z0-9_.-]+", command.text))
                actual, status = run(command.text, status, bindir)
                expected = normalise(command.output)
                if normalise(actual) == expected:
                    continue
                if args.update:
                    shown = list(actual)
                    while shown and shown[-1] == "":
                        shown.pop()
                    replacements.append((command.output_start, len(command.output), shown))
                    continue
                while actual and actual[-1] == "":
                    actual.pop()
                diff = difflib.unified_diff(command.output, actual, "README.md", "actual", lineterm="")
                failures.append("README line %d: $ %s\n%s" % (command.line, command.text, "\n".join(diff)))

    for name in sorted(os.listdir(os.path.join(SOURCE, "examples"))):
        if "examples/" + name not in named:
            failures.append("examples/%s is not run by any command of the README" % name)

    if args.update and replacements:
        for start, length, new in sorted(replacements, reverse=True):
            lines[start:start + length] = new
        with open(args.readme, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        print("updated %d outputs in %s" % (len(replacements), args.readme))

    if failures:
        print("\n\n".join(failures))
        print("\n%d of the README's checks failed" % len(failures))
        return 1
    print("%d commands and the example files agree with the README" % commands)
    return 0


if __name__ == "__main__":
    sys.exit(main())
