#!/usr/bin/env python3
"""Compile time of one large function, on one core.

Writes units holding a single function of each given number of lines with
the shared generator (../shared/bench/gen.py -n 1 --min-lines N
--max-lines N: loops, switches, calls, pointer and struct accesses), then
compiles each with tarn at -O=0 and at full optimization (-O=8191) and
prints the CPU time (user + system, best of --repeat), the peak resident
memory and the time per line. Time per line that grows with N shows the
parts of the optimizer whose cost is superlinear in a function's size.

    bench/big_function.py path/to/tarn [--lines 1000,2500,5000] [--cpu 2]
                          [--repeat 3]

Runs by hand, never as a test.
"""
import argparse, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "..", "shared", "bench", "gen.py")
TIME = "/usr/bin/time"  # the compiler's own peak, not the interpreter's


def measure(argv, cpu, repeat):
    pin = ["taskset", "-c", str(cpu)] if shutil.which("taskset") and cpu >= 0 else []
    best, peak = None, 0
    for _ in range(repeat):
        r = subprocess.run(pin + [TIME, "-f", "peak %M %U %S"] + argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(argv), r.stderr[-2000:]))
        fields = r.stderr.strip().splitlines()[-1].split()
        cpu_time = float(fields[2]) + float(fields[3])
        best = cpu_time if best is None else min(best, cpu_time)
        peak = max(peak, int(fields[1]) * 1024)
    return best, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("tarn")
    ap.add_argument("--lines", default="1000,2500,5000")
    ap.add_argument("--cpu", type=int, default=2, help="CPU to pin to (-1: none)")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--generator", default=GEN)
    a = ap.parse_args()
    if not os.path.exists(TIME):
        sys.exit("needs GNU time at %s" % TIME)
    with tempfile.TemporaryDirectory() as work:
        print("%-14s %7s %9s %11s %10s" % ("compiler", "lines", "cpu(s)", "us/line", "peak(MiB)"))
        for n in [int(x) for x in a.lines.split(",") if x]:
            src = os.path.join(work, "f%d.c" % n)
            subprocess.run([sys.executable, a.generator, "-n", "1", "--min-lines", str(n), "--max-lines",
                            str(n), "-o", src], check=True)
            out = os.path.join(work, "out.s")
            for level in ("0", "8191"):
                t, peak = measure([a.tarn, "-quiet", "-O=" + level, "-o=" + out, src], a.cpu, a.repeat)
                print("%-14s %7d %9.2f %11.1f %10.1f" % ("tarn -O=" + level, n, t, 1e6 * t / n, peak / 2**20))


if __name__ == "__main__":
    main()
