#!/usr/bin/env python3
"""Checks that two tarn binaries write byte-identical output: the assembly,
standard error and exit status for every execution-test program (tests/exec
and tests/runtime, with its own options, at each given level and in each of
its variants), for the run-time library's C sources, and for generated files of the given sizes
(../shared/bench/gen.py). Used to show that a change meant only to make the
compiler faster changes no output. Prints each difference and a summary;
exits 1 when anything differs.

usage: same_output.py --before=OLD/tarn --after=NEW/tarn
                      [--levels=0,8191] [--sizes=300,1000] [--jobs=8]
"""
import argparse, os, re, shlex, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GEN = os.path.join(ROOT, "..", "shared", "bench", "gen.py")


def options_of(source):
    """The program's own options and those of each of its variants."""
    own, variants = [], {}
    for line in open(source, encoding="utf-8", errors="replace"):
        m = re.match(r"\s*(?://|/\*)\s*tarn:(.*?)(\*/)?\s*$", line)
        if m:
            own += shlex.split(m.group(1))
        m = re.match(r"\s*//\s*variant\s+([\w-]+):(.*)$", line)
        if m:
            variants[m.group(1)] = shlex.split(m.group(2).partition("|")[0])
    runs = [("", own)] + [(name, own + extra) for name, extra in variants.items()]
    return runs


def jobs(levels, sizes, tmp):
    include = "-I" + os.path.join(ROOT, "include")
    exec_dir = os.path.join(ROOT, "tests", "exec")
    out = []
    programs = []
    for folder in ("exec", "runtime"):  # every program the execution tests compile
        d = os.path.join(ROOT, "tests", folder)
        if os.path.isdir(d):
            programs += [os.path.join(d, n) for n in sorted(os.listdir(d)) if n.endswith(".c")]
    for src in programs:
        name = os.path.relpath(src, os.path.join(ROOT, "tests"))
        for variant, opts in options_of(src):
            own_level = any(o.startswith("-O") for o in opts)
            for level in ([None] if own_level else levels):
                extra = [] if level is None else ["-O=" + level]
                label = "%s%s%s" % (name, "." + variant if variant else "", "" if level is None else " -O=" + level)
                out.append((label, [include, "-I" + exec_dir] + opts + extra, src))
    rt_dir = os.path.join(ROOT, "runtime")
    for name in sorted(os.listdir(rt_dir)):
        if name.endswith(".c"):
            for level in levels:
                out.append(("runtime/%s -O=%s" % (name, level), [include, "-O=" + level], os.path.join(rt_dir, name)))
    for n in sizes:
        src = os.path.join(tmp, "gen%s.c" % n)
        subprocess.run([sys.executable, GEN, "-n", n, "-o", src], check=True)
        for level in levels:
            out.append(("gen.py -n %s -O=%s" % (n, level), ["-O=" + level], src))
    return out


def compile_with(tarn, opts, src, asm):
    r = subprocess.run([tarn, "-quiet"] + opts + ["-o=" + asm, src], capture_output=True)
    text = open(asm, "rb").read() if os.path.exists(asm) else None
    return r.returncode, r.stderr, text


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--levels", default="0,8191")
    ap.add_argument("--sizes", default="300,1000")
    ap.add_argument("--jobs", type=int, default=8)
    a = ap.parse_args()
    levels = [x for x in a.levels.split(",") if x]
    sizes = [x for x in a.sizes.split(",") if x]
    with tempfile.TemporaryDirectory() as tmp:
        todo = jobs(levels, sizes, tmp)

        def check(i):
            label, opts, src = todo[i]
            old = compile_with(a.before, opts, src, os.path.join(tmp, "%d.old.s" % i))
            new = compile_with(a.after, opts, src, os.path.join(tmp, "%d.new.s" % i))
            for p in ("old", "new"):
                try:
                    os.remove(os.path.join(tmp, "%d.%s.s" % (i, p)))
                except FileNotFoundError:
                    pass
            return label, old, new

        same = differ = 0
        with ThreadPoolExecutor(a.jobs) as pool:
            for label, old, new in pool.map(check, range(len(todo))):
                if old == new:
                    same += 1
                    continue
                differ += 1
                what = [w for w, x, y in zip(("status", "stderr", "assembly"), old, new) if x != y]
                print("DIFFERS: %s (%s)" % (label, ", ".join(what)))
    print("%d same, %d differ" % (same, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
