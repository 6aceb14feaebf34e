#!/usr/bin/env python3
"""Execution check of the scheduler: each program runs on tarnsim as written
and again after tarnsched has scheduled it (and the run-time library and the
helper files with it). Both runs must print the same and end with the same
status. The cycle totals of both and the cycles saved are printed; with
--no-loss the scheduled runs together must not take more cycles.

Usage: exec_check.py [--no-loss] [--tarn=TARN --include=DIR] [--runtime=DIR]...
                     TARNSCHED TARNSIM RUNTIME_DIR PROGRAM_DIR...
In each PROGRAM_DIR every .s file that defines _main is a program; the other
.s files (helpers such as puthex.s) are linked with each of them. Every .c
file is a program too, compiled by TARN first with the options of its
"// tarn:" lines and run with those of its "// tarnsim:" lines. --runtime
adds run-time library folders (such as the compiled C library), scheduled
like RUNTIME_DIR.
"""
import argparse, glob, os, re, shlex, subprocess, sys, tempfile

CYCLES = re.compile(r"^cycles: (\d+)", re.M)
DIRECTIVE = re.compile(r"\s*(?://|/\*)\s*(tarn|tarnsim):(.*?)(\*/)?\s*$")

class Failure(Exception):
    pass

def directives(source):
    found = {"tarn": [], "tarnsim": []}
    for line in open(source, encoding="utf-8"):
        m = DIRECTIVE.match(line)
        if m:
            found[m.group(1)] += shlex.split(m.group(2))
    return found

def run(argv, what):
    r = subprocess.run(argv, capture_output=True, timeout=120)
    if r.returncode != 0:
        raise Failure("%s failed (%d): %s" % (what, r.returncode, (r.stdout + r.stderr).decode("utf-8", "replace")))

def schedule_all(tarnsched, files, into):
    out = []
    for f in files:
        dst = os.path.join(into, os.path.basename(f))
        run([tarnsched, "-quiet", f, dst], "tarnsched on " + f)
        out.append(dst)
    return out

def simulate(tarnsim, runtimes, options, files):
    argv = [tarnsim, "-cycles", *["-runtime=" + d for d in runtimes], *options, *files]
    r = subprocess.run(argv, capture_output=True, timeout=120)
    err = r.stderr.decode("utf-8", "replace")
    m = CYCLES.search(err)
    if "tarnsim:" in err or not m:
        raise Failure("tarnsim failed (%d): %s" % (r.returncode, err))
    return r.returncode, r.stdout, int(m.group(1))

# A program: its name, the assembly files to link and the simulator options.
def assembly_programs(folder):
    files = sorted(glob.glob(os.path.join(folder, "*.s")))
    mains = [f for f in files if re.search(r"^_main:", open(f).read(), re.M)]
    helpers = [f for f in files if f not in mains]
    return [(os.path.basename(f), [f], helpers, []) for f in mains]

def c_programs(folder, a, into):
    programs = []
    for src in sorted(glob.glob(os.path.join(folder, "*.c"))):
        if not a.tarn:
            raise Failure("%s: C programs need --tarn" % src)
        d = directives(src)
        asm = os.path.join(into, os.path.splitext(os.path.basename(src))[0] + ".c.s")
        cc = [a.tarn, "-quiet"] + (["-I" + a.include] if a.include else []) + d["tarn"] + ["-o=" + asm, src]
        run(cc, "tarn on " + src)
        programs.append((os.path.basename(src), [asm], [], d["tarnsim"]))
    return programs

def check(a, tmp):
    runtimes = [a.runtime_dir] + a.runtime
    sched_runtimes = []
    for k, rt in enumerate(runtimes):
        dst = os.path.join(tmp, "runtime%d" % k)
        os.mkdir(dst)
        schedule_all(a.tarnsched, sorted(glob.glob(os.path.join(rt, "*.s"))), dst)
        sched_runtimes.append(dst)
    programs, failures = [], []
    for k, folder in enumerate(a.program_dirs):
        compiled = os.path.join(tmp, "compiled%d" % k)
        os.mkdir(compiled)
        programs += assembly_programs(folder)
        try:
            programs += c_programs(folder, a, compiled)
        except Failure as e:
            failures.append(str(e))
    before = after = 0
    for n, (name, mains, helpers, options) in enumerate(programs):
        try:
            plain = simulate(a.tarnsim, runtimes, options, mains + helpers)
        except Failure as e:
            failures.append("%s: unscheduled: %s" % (name, e))
            continue
        try:
            into = os.path.join(tmp, "scheduled%d" % n)
            os.mkdir(into)
            sched = simulate(a.tarnsim, sched_runtimes, options, schedule_all(a.tarnsched, mains + helpers, into))
        except Failure as e:
            failures.append("%s: scheduled: %s" % (name, e))
            continue
        if plain[:2] != sched[:2]:
            failures.append("%s: results differ: status %d, output %r unscheduled; status %d, output %r scheduled"
                            % (name, plain[0], plain[1], sched[0], sched[1]))
        before += plain[2]
        after += sched[2]
        print("%-36s %8d cycles unscheduled %8d scheduled" % (name, plain[2], sched[2]))
    print("total: %d cycles unscheduled, %d scheduled, %d saved" % (before, after, before - after))
    if a.no_loss and after > before:
        failures.append("the scheduled programs take more cycles in total")
    if not programs:
        failures.append("no programs")
    return failures

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--no-loss", action="store_true")
    ap.add_argument("--tarn")
    ap.add_argument("--include")
    ap.add_argument("--runtime", action="append", default=[])
    ap.add_argument("tarnsched")
    ap.add_argument("tarnsim")
    ap.add_argument("runtime_dir")
    ap.add_argument("program_dirs", nargs="+")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        try:
            failures = check(a, tmp)
        except Failure as e:
            failures = [str(e)]
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
