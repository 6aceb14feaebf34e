#!/usr/bin/env python3
"""Black-box runner: starts the built programs on fixture files and checks
their exit status, standard output, standard error and output files.

A case file holds a table of cases:

    === name of the case
    $ tarn -quiet t.c              the command; the first word names a built program
    --- file t.c                   a fixture, written into the case's fresh folder
    int x;
    --- stdin                      text fed to standard input
    --- status 1                   expected exit status (default 0; 'any' checks none)
    --- stdout / --- stderr        exact expected text
    --- stdout-has / --- stderr-has   each line must occur somewhere in the stream
    --- output NAME                exact expected content of a written file
    --- output-has NAME            each line must occur in the written file
    --- output-ic NAME             exact content of an IC dump, where the addresses
                                   that name nameless variables read %1, %2, ...
                                   in the order they first appear
    --- absent NAME                the file must not exist afterwards

Lines starting with '#' before the first '===' are comments. Blocks end at the
next '---' or '===' line; a block's last newline is part of its text.
"""
import os, re, shlex, subprocess, sys, tempfile

def mask_addresses(text):
    """Nameless variables print their address: number them instead."""
    seen = {}
    def number(m):
        seen.setdefault(m.group(1), len(seen) + 1)
        return "(%%%d)" % seen[m.group(1)]
    return re.sub(r"\((0x[0-9a-f]+|\(nil\))\)", number, text)

def parse(path):
    cases, cur, block = [], None, None
    for raw in open(path, encoding="utf-8").read().splitlines(keepends=True):
        line = raw.rstrip("\n")
        if line.startswith("=== "):
            cur = {"name": line[4:].strip(), "cmd": None, "blocks": []}
            cases.append(cur); block = None
        elif cur is None:
            continue
        elif line.startswith("$ ") and block is None:
            cur["cmd"] = line[2:]
        elif line.startswith("--- "):
            words = line[4:].split(None, 1)
            block = [words[0], words[1] if len(words) > 1 else "", ""]
            cur["blocks"].append(block)
        elif block is not None:
            block[2] += raw
    return cases

def lines_missing(expected, actual):
    return [l for l in expected.splitlines() if l and l not in actual]

def run_case(case, bins):
    errs = []
    with tempfile.TemporaryDirectory() as d:
        stdin, status = "", 0
        for kind, arg, text in case["blocks"]:
            if kind == "file":
                p = os.path.join(d, arg)
                os.makedirs(os.path.dirname(p), exist_ok=True)
                open(p, "w", encoding="utf-8").write(text)
            elif kind == "stdin":
                stdin = text
            elif kind == "status":
                status = None if arg == "any" else int(arg)
        argv = shlex.split(case["cmd"])
        if argv[0] not in bins:
            return ["program %s is not built" % argv[0]]
        argv[0] = bins[argv[0]]
        r = subprocess.run(argv, cwd=d, input=stdin.encode(), capture_output=True, timeout=60)
        out = r.stdout.decode("utf-8", "replace")
        err = r.stderr.decode("utf-8", "replace")
        if status is not None and r.returncode != status:
            errs.append("exit status %d, expected %d" % (r.returncode, status))
        for kind, arg, text in case["blocks"]:
            stream = {"stdout": out, "stderr": err, "stdout-has": out, "stderr-has": err}.get(kind)
            if kind in ("stdout", "stderr") and stream != text:
                errs.append("%s differs:\n--- got\n%s--- expected\n%s" % (kind, stream, text))
            elif kind in ("stdout-has", "stderr-has"):
                for l in lines_missing(text, stream):
                    errs.append("%s lacks line: %r" % (kind[:6], l))
            elif kind in ("output", "output-has", "output-ic"):
                p = os.path.join(d, arg)
                if not os.path.exists(p):
                    errs.append("file %s was not written" % arg); continue
                got = open(p, encoding="utf-8", errors="replace").read()
                if kind == "output-ic":
                    got = mask_addresses(got)
                if kind in ("output", "output-ic") and got != text:
                    errs.append("file %s differs:\n--- got\n%s--- expected\n%s" % (arg, got, text))
                for l in (lines_missing(text, got) if kind == "output-has" else []):
                    errs.append("file %s lacks line: %r" % (arg, l))
            elif kind == "absent" and os.path.exists(os.path.join(d, arg)):
                errs.append("file %s exists" % arg)
        if errs:
            errs.append("stderr was:\n" + err)
    return errs

def main():
    bins, files = {}, []
    for a in sys.argv[1:]:
        if a.startswith("--bin="):
            name, path = a[6:].split("=", 1)
            bins[name] = path
        else:
            files.append(a)
    failed = total = 0
    for f in files:
        for case in parse(f):
            total += 1
            errs = run_case(case, bins)
            if errs:
                failed += 1
                print("FAIL %s: %s\n  %s" % (os.path.basename(f), case["name"], "\n  ".join(errs)))
    print("%d passed, %d failed" % (total - failed, failed))
    return 1 if failed or total == 0 else 0

if __name__ == "__main__":
    sys.exit(main())
