#!/usr/bin/env python3
"""The correctness matrix of the optimizer: every execution test (with its
local-memory and other variants), with a run-time library compiled at the
same options, and a csmith differential run with and without long long,
at each optimization configuration:

    O0          -O=0
    full        the full flag set (-O=8191: every optimizer bit but
                cross-module mode)
    full-dN     the full set with one -disable bit N
    O1          -O=1 (register assignment without the optimizer)
    O2, O3      -O=2 (optimizer, values in memory), -O=3 (with register
                allocation)
    full-sched  the full set through tarnsched

Prints one line per configuration and part and a last summary line; exits
1 when anything failed. Failures are listed (exec) or kept in
--keep/CONFIG/ (csmith, with the commands that reproduce them).

    tests/matrix/run_matrix.py --build=build/plain --seeds=300 --jobs=8
    tests/matrix/run_matrix.py --configs=full,O3 --seeds=0     # exec only
    tests/matrix/run_matrix.py --csmith-configs=full,O3        # csmith for two

Needs what tests/exec and tests/csmith need (gcc -m32, csmith).
"""
import argparse, concurrent.futures, glob, os, re, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FULL = "-O=8191"
DISABLE_BITS = [0x2, 0x4, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000,
                0x8000, 0x10000]

def configurations():
    c = [("O0", ["-O=0"], False), ("full", [FULL], False)]
    c += [("full-d%#x" % b, [FULL, "-disable=%d" % b], False) for b in DISABLE_BITS]
    c += [("O1", ["-O=1"], False),
          ("O2", ["-O=2", "-dontwarn=372"], False), ("O3", ["-O=3", "-dontwarn=372"], False),
          ("full-sched", [FULL], True)]
    return c

def variants(src):
    names = [None]
    for line in open(src, encoding="utf-8"):
        m = re.match(r"\s*//\s*variant\s+([\w-]+):", line)
        if m:
            names.append(m.group(1))
    return names

def build_libc(a, options, out_dir):
    """The run-time library's C parts at the configuration's options."""
    for src in sorted(glob.glob(os.path.join(ROOT, "runtime", "*.c"))):
        stem = os.path.splitext(os.path.basename(src))[0]
        argv = [a.tarn, "-quiet", "-I" + os.path.join(ROOT, "include")] + options + \
               ["-o=" + os.path.join(out_dir, stem + ".s"), src]
        r = subprocess.run(argv, capture_output=True)
        if r.returncode != 0:
            errors = [l for l in r.stderr.decode("utf-8", "replace").splitlines() if "error" in l]
            return "libc %s: %s" % (stem, "; ".join(errors[:3]) or "status %d" % r.returncode)
    return None

def exec_one(a, options, sched, libc, src, variant):
    argv = [sys.executable, os.path.join(ROOT, "tests", "exec", "run_exec.py"),
            "--tarn=" + a.tarn, "--tarnsim=" + a.tarnsim, "--include=" + os.path.join(ROOT, "include"),
            "--runtime=" + os.path.join(ROOT, "runtime"), "--runtime=" + libc]
    argv += ["--tarn-option=" + o for o in options]
    if sched:
        argv.append("--tarnsched=" + a.tarnsched)
    if variant:
        argv.append("--variant=" + variant)
    argv.append(src)
    try:
        r = subprocess.run(argv, capture_output=True, timeout=600)
    except subprocess.TimeoutExpired:
        return False, "timeout"
    return r.returncode == 0, (r.stdout + r.stderr).decode("utf-8", "replace")[-2000:]

def run_exec(a, name, options, sched, pool):
    with tempfile.TemporaryDirectory() as libc:
        err = build_libc(a, options, libc)
        if err:
            return 0, 1, ["libc: " + err]
        jobs = []
        for src in sorted(glob.glob(os.path.join(ROOT, "tests", "exec", "*.c"))):
            for v in variants(src):
                # Variants that fix their own level say nothing about this one.
                jobs.append((src, v, pool.submit(exec_one, a, options, sched, libc, src, v)))
        passed, failed = 0, []
        for src, v, f in jobs:
            ok, detail = f.result()
            label = os.path.basename(src) + ("[%s]" % v if v else "")
            if ok:
                passed += 1
            else:
                failed.append("%s: %s" % (label, detail.strip().splitlines()[0] if detail.strip() else "?"))
    return passed, len(failed), failed

def run_csmith(a, name, options, sched, longlong):
    libc = tempfile.mkdtemp()
    err = build_libc(a, options, libc)
    if err:
        return "libc failed: " + err, False
    argv = [sys.executable, os.path.join(ROOT, "tests", "csmith", "run_csmith.py"),
            "--tarn=" + a.tarn, "--tarnsim=" + a.tarnsim,
            "--runtime=" + os.path.join(ROOT, "runtime"), "--runtime=" + libc,
            "--first-seed=%d" % a.first_seed, "--count=%d" % a.seeds, "--jobs=%d" % a.jobs,
            "--keep=" + os.path.join(a.keep, name + ("" if longlong else "-nolonglong"))]
    argv += ["--tarn-option=" + o for o in options]
    if not longlong:
        argv.append("--csmith-option=--no-longlong")
    if sched:
        argv.append("--tarnsched=" + a.tarnsched)
    r = subprocess.run(argv, capture_output=True)
    out = r.stdout.decode("utf-8", "replace").strip().splitlines()
    return (out[-1] if out else r.stderr.decode("utf-8", "replace")), r.returncode == 0

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "plain"))
    ap.add_argument("--configs", help="comma-separated configuration names (default: all)")
    ap.add_argument("--seeds", type=int, default=300, help="csmith seeds per configuration; 0 none")
    ap.add_argument("--csmith-configs",
                    help="configurations that get the csmith run, in this order, after the "
                         "execution tests of all (default: every configuration)")
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--keep", default=os.path.join(ROOT, "build", "matrix-failures"))
    a = ap.parse_args()
    a.tarn = os.path.join(a.build, "src", "tarn")
    a.tarnsim = os.path.join(a.build, "tarnsim", "tarnsim")
    a.tarnsched = os.path.join(a.build, "src", "scheduler", "tarnsched")
    for tool in (a.tarn, a.tarnsim, a.tarnsched):
        if not os.path.exists(tool):
            sys.exit("run_matrix.py: %s not built" % tool)
    wanted = set(a.configs.split(",")) if a.configs else None
    bad = 0
    configs = [c for c in configurations() if not wanted or c[0] in wanted]
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for name, options, sched in configs:
            passed, failed, lines = run_exec(a, name, options, sched, pool)
            print("%-12s exec: %d passed, %d failed" % (name, passed, failed), flush=True)
            for l in lines:
                print("    " + l)
            bad += failed
    if a.seeds > 0:
        by_name = {c[0]: c for c in configs}
        order = a.csmith_configs.split(",") if a.csmith_configs else [c[0] for c in configs]
        for name in order:
            _, options, sched = by_name[name]
            for longlong in (True, False):
                summary, ok = run_csmith(a, name, options, sched, longlong)
                print("%-12s csmith%s: %s" % (name, "" if longlong else " (no long long)", summary),
                      flush=True)
                bad += 0 if ok else 1
    print("matrix: %s" % ("all agree" if bad == 0 else "%d failing parts" % bad))
    sys.exit(0 if bad == 0 else 1)

if __name__ == "__main__":
    main()
