#!/usr/bin/env python3
"""Execution-test runner: compiles one C program with tarn, optionally passes
it through tarnsched, assembles it with the run-time library in tarnsim, runs
it, and compares its output with NAME.out (when present) and its exit status.

Comment lines in the program set the details:
    // tarn: OPTIONS        extra compiler options
    // tarnsim: OPTIONS     extra simulator options
    // status: N            expected exit status (default 0)
    // stdout-has: TEXT     a line of the output must contain TEXT (for
                            programs whose output the host cannot give)
    // variant NAME: TARN-OPTIONS [| TARNSIM-OPTIONS]
                            one more build of the same program, chosen with
                            --variant=NAME (e.g. local-memory code); CMake
                            registers a test for each variant
A level among the program's own options (-O=N) replaces --opt.
"""
import argparse, os, re, shlex, subprocess, sys, tempfile

def directives(source, variant):
    found = {"tarn": "", "tarnsim": "", "status": "", "has": []}
    seen = False
    def add(key, text):
        found[key] = (found[key] + " " + text.strip()).strip()
    for line in open(source, encoding="utf-8"):
        m = re.match(r"\s*//\s*stdout-has:\s?(.*)$", line)
        if m:
            found["has"].append(m.group(1).rstrip())
            continue
        m = re.match(r"\s*(?://|/\*)\s*(tarn|tarnsim|status):(.*?)(\*/)?\s*$", line)
        if m:
            add(m.group(1), m.group(2))
        m = re.match(r"\s*//\s*variant\s+([\w-]+):(.*)$", line)
        if m and m.group(1) == variant:
            seen = True
            tarn, _, sim = m.group(2).partition("|")
            add("tarn", tarn)
            add("tarnsim", sim)
    if variant and not seen:
        sys.exit("%s: no variant %s" % (source, variant))
    return found

def run(argv, what):
    r = subprocess.run(argv, capture_output=True, timeout=120)
    return r, what + " failed (status %d): %s\n%s" % (
        r.returncode, " ".join(argv), r.stderr.decode("utf-8", "replace"))

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarn", required=True)
    ap.add_argument("--tarnsim", required=True)
    ap.add_argument("--tarnsched")
    ap.add_argument("--include", required=True)
    ap.add_argument("--runtime", action="append", default=[])
    ap.add_argument("--opt", help="optimization level given as -O=LEVEL")
    ap.add_argument("--variant", help="build the program as its '// variant NAME:' line says")
    ap.add_argument("--tarn-option", action="append", default=[],
                    help="extra tarn option (after the program's own, so a program's -O wins)")
    ap.add_argument("source")
    a = ap.parse_args()
    d = directives(a.source, a.variant)
    stem = os.path.splitext(a.source)[0]
    with tempfile.TemporaryDirectory() as tmp:
        asm = os.path.join(tmp, os.path.basename(stem) + ".s")
        own = shlex.split(d["tarn"])
        # A program or variant that names its own level keeps it (tarn takes
        # the first -O it is given).
        level = a.opt and not any(o.startswith("-O") for o in own)
        cc = [a.tarn, "-quiet", "-I" + a.include] + (["-O=" + a.opt] if level else [])
        cc += own + a.tarn_option + ["-o=" + asm, a.source]
        r, err = run(cc, "compile")
        if r.returncode != 0:
            sys.exit(err)
        if a.tarnsched:
            sched = asm[:-2] + ".sched.s"
            r, err = run([a.tarnsched, "-quiet", asm, sched], "schedule")
            if r.returncode != 0:
                sys.exit(err)
            asm = sched
        sim = [a.tarnsim] + ["-runtime=" + rt for rt in a.runtime] + shlex.split(d["tarnsim"]) + [asm]
        r, err = run(sim, "run")
    problems = []
    want_status = int(d["status"] or "0")
    if r.returncode != want_status:
        problems.append("exit status %d, expected %d\n%s" % (
            r.returncode, want_status, r.stderr.decode("utf-8", "replace")))
    out = r.stdout.decode("utf-8", "replace")
    if os.path.exists(stem + ".out"):
        want = open(stem + ".out", encoding="utf-8").read()
        if out != want:
            problems.append("output differs:\n--- got\n%s--- expected\n%s" % (out, want))
    for text in d["has"]:
        if not any(text in l for l in out.splitlines()):
            problems.append("no output line contains %r; output:\n%s" % (text, out))
    if problems:
        sys.exit(a.source + ": " + "\n".join(problems))

if __name__ == "__main__":
    main()
