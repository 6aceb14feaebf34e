#!/usr/bin/env python3
"""Differential testing against the host: generates programs with csmith,
compiles each with gcc -m32 and with tarn, runs ours on tarnsim and
compares the printed checksums. Mismatches, our compile failures and our
run failures are kept with their seed (in --keep) for reduction with
creduce. Prints one summary line.

    run_csmith.py --tarn=build/src/tarn --tarnsim=build/tarnsim/tarnsim \
        --first-seed=1 --count=200

Needs the Debian packages csmith, libcsmith-dev and gcc-multilib.
"""
import argparse, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CSMITH_OPTIONS = ["--no-longlong", "--no-math64", "--no-packed-struct",
                  "--no-union-read-type-sensitive", "--no-argc", "--no-bitfields",
                  "--math-notmp"]

def run(argv, timeout, cwd=None):
    try:
        return subprocess.run(argv, capture_output=True, timeout=timeout, cwd=cwd)
    except subprocess.TimeoutExpired:
        return None

def one_seed(seed, a, work):
    src = os.path.join(work, "prog.c")
    if not run([a.csmith, "--seed", str(seed), "-o", src] + CSMITH_OPTIONS, 60):
        return "skipped", "csmith timed out"
    host = os.path.join(work, "host")
    r = run([a.gcc, "-m32", "-w", "-O1", "-I" + a.csmith_include, "-DUSE_MATH_MACROS_NOTMP",
             src, "-o", host], 120)
    if not r or r.returncode != 0:
        return "skipped", "host compiler failed"
    want = run([host], a.host_timeout)
    if not want or want.returncode != 0:
        return "skipped", "host run too slow or failed"
    asm = os.path.join(work, "prog.s")
    r = run([a.tarn, "-quiet", "-I" + os.path.join(ROOT, "include"), "-I" + a.csmith_include,
             "-DUSE_MATH_MACROS_NOTMP"] + a.tarn_option + ["-o=" + asm, src], 300)
    if not r or r.returncode != 0:
        return "compile-failure", r.stderr.decode("utf-8", "replace") if r else "tarn timed out"
    sim = [a.tarnsim] + ["-runtime=" + d for d in a.runtime] + [asm]
    got = run(sim, 600)
    if not got or got.returncode != 0:
        return "run-failure", got.stderr.decode("utf-8", "replace") if got else "tarnsim timed out"
    if got.stdout != want.stdout:
        return "mismatch", "host: %s\nours: %s" % (want.stdout.decode(), got.stdout.decode())
    return "agree", ""

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarn", required=True)
    ap.add_argument("--tarnsim", required=True)
    ap.add_argument("--runtime", action="append", default=None,
                    help="run-time library directory (default: runtime/)")
    ap.add_argument("--tarn-option", action="append", default=[], help="extra tarn option")
    ap.add_argument("--csmith", default="csmith")
    ap.add_argument("--csmith-include", default="/usr/include/csmith")
    ap.add_argument("--gcc", default="gcc")
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=20)
    ap.add_argument("--host-timeout", type=float, default=3.0)
    ap.add_argument("--keep", default="csmith-failures")
    a = ap.parse_args()
    a.runtime = a.runtime or [os.path.join(ROOT, "runtime")]
    counts = {}
    for seed in range(a.first_seed, a.first_seed + a.count):
        with tempfile.TemporaryDirectory() as work:
            verdict, detail = one_seed(seed, a, work)
            counts[verdict] = counts.get(verdict, 0) + 1
            if verdict in ("mismatch", "compile-failure", "run-failure"):
                keep = os.path.join(a.keep, "seed%d" % seed)
                os.makedirs(keep, exist_ok=True)
                shutil.copy(os.path.join(work, "prog.c"), keep)
                open(os.path.join(keep, verdict + ".txt"), "w").write(detail)
                print("seed %d: %s" % (seed, verdict), flush=True)
    order = ["agree", "mismatch", "compile-failure", "run-failure", "skipped"]
    print("csmith: %d seeds from %d: " % (a.count, a.first_seed) +
          ", ".join("%d %s" % (counts.get(k, 0), k) for k in order))
    sys.exit(0 if counts.get("agree", 0) + counts.get("skipped", 0) == a.count else 1)

if __name__ == "__main__":
    main()
