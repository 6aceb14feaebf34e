#!/usr/bin/env python3
"""Execution check of the scheduler: each program runs on tarnsim as written
and again after tarnsched has scheduled it (and the run-time library and the
helper files with it). Both runs must print the same and end with the same
status. The cycle totals of both are printed; with --no-loss the scheduled
runs together must not take more cycles.

Usage: exec_check.py [--no-loss] TARNSCHED TARNSIM RUNTIME_DIR PROGRAM_DIR
Every .s file in PROGRAM_DIR that defines _main is a program; the others
(helpers such as puthex.s) are linked with each of them.
"""
import glob, os, re, subprocess, sys, tempfile

CYCLES = re.compile(r"^cycles: (\d+)", re.M)

def schedule(tarnsched, src, dst):
    r = subprocess.run([tarnsched, "-quiet", src, dst], capture_output=True, timeout=60)
    if r.returncode != 0:
        raise RuntimeError("tarnsched failed on %s: %s" % (src, r.stdout.decode()))

def simulate(tarnsim, runtime, files):
    r = subprocess.run([tarnsim, "-cycles", "-runtime=" + runtime, *files], capture_output=True, timeout=60)
    err = r.stderr.decode("utf-8", "replace")
    m = CYCLES.search(err)
    if "tarnsim:" in err or not m:
        raise RuntimeError("tarnsim failed (%d): %s" % (r.returncode, err))
    return r.returncode, r.stdout, int(m.group(1))

def schedule_all(tarnsched, files, into):
    out = []
    for f in files:
        dst = os.path.join(into, os.path.basename(f))
        schedule(tarnsched, f, dst)
        out.append(dst)
    return out

def main():
    args = sys.argv[1:]
    no_loss = "--no-loss" in args
    tarnsched, tarnsim, runtime, programs = [a for a in args if a != "--no-loss"]
    files = sorted(glob.glob(os.path.join(programs, "*.s")))
    mains = [f for f in files if re.search(r"^_main:", open(f).read(), re.M)]
    helpers = [f for f in files if f not in mains]
    failures, before, after = [], 0, 0
    with tempfile.TemporaryDirectory() as d:
        sched_runtime = os.path.join(d, "runtime")
        os.mkdir(sched_runtime)
        schedule_all(tarnsched, sorted(glob.glob(os.path.join(runtime, "*.s"))), sched_runtime)
        sched_helpers = schedule_all(tarnsched, helpers, d)
        for prog in mains:
            name = os.path.basename(prog)
            try:
                plain = simulate(tarnsim, runtime, [prog, *helpers])
                sched = simulate(tarnsim, sched_runtime, [*schedule_all(tarnsched, [prog], d), *sched_helpers])
            except RuntimeError as e:
                failures.append("%s: %s" % (name, e))
                continue
            if plain[:2] != sched[:2]:
                failures.append("%s: results differ: status %d, output %r unscheduled; status %d, output %r scheduled"
                                % (name, plain[0], plain[1], sched[0], sched[1]))
            before += plain[2]
            after += sched[2]
            print("%-16s %8d cycles unscheduled %8d scheduled" % (name, plain[2], sched[2]))
    print("total: %d cycles unscheduled, %d scheduled, %d saved" % (before, after, before - after))
    if no_loss and after > before:
        failures.append("the scheduled programs take more cycles in total")
    for f in failures:
        print("FAIL", f)
    return 1 if failures or not mains else 0

if __name__ == "__main__":
    sys.exit(main())
