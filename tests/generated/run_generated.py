#!/usr/bin/env python3
"""Differential test on a generated translation unit: writes the program
with the generator (gen.py -n N), builds it with gcc -m32 and runs it on the
host, compiles it with tarn and runs it on tarnsim, and compares the two
outputs (one checksum line). Exit 0 when they agree, 1 when they differ or
either side fails, 77 (skipped) when the host compiler cannot build 32-bit
programs.

    run_generated.py --generator=../shared/bench/gen.py --functions=300 \\
        --tarn=build/src/tarn --tarnsim=build/tarnsim/tarnsim \\
        --runtime=runtime --runtime=build/runtime/libc [--opt=0]
"""
import argparse, os, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(argv, what, timeout=120):
    r = subprocess.run(argv, capture_output=True, timeout=timeout)
    if r.returncode != 0:
        sys.stderr.write("%s failed (status %d): %s\n%s%s" % (what, r.returncode, " ".join(argv),
                         r.stdout.decode(errors="replace")[:2000], r.stderr.decode(errors="replace")[:2000]))
    return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--generator", required=True)
    ap.add_argument("--functions", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tarn", required=True)
    ap.add_argument("--tarnsim", required=True)
    ap.add_argument("--runtime", action="append", default=[])
    ap.add_argument("--opt", default="0")
    ap.add_argument("--gcc", default="gcc")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        src, host, asm = (os.path.join(work, n) for n in ("unit.c", "host", "unit.s"))
        if run([sys.executable, a.generator, "-n", str(a.functions), "--seed", str(a.seed), "-o", src],
               "generator").returncode:
            return 1
        if run([a.gcc, "-m32", "-std=c99", "-w", "-O0", src, "-o", host], "gcc -m32").returncode:
            return 77
        want = run([host], "host program", 30)
        if want.returncode:
            return 1
        cc = [a.tarn, "-quiet", "-I" + os.path.join(ROOT, "include"), "-O=" + a.opt, "-o=" + asm, src]
        if run(cc, "tarn").returncode:
            return 1
        got = run([a.tarnsim] + ["-runtime=" + d for d in a.runtime] + [asm], "tarnsim", 120)
        if got.returncode:
            return 1
        if got.stdout != want.stdout or not want.stdout.startswith(b"checksum "):
            sys.stderr.write("host: %r\ntarn: %r\n" % (want.stdout, got.stdout))
            return 1
        print(got.stdout.decode().strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
