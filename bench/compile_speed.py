#!/usr/bin/env python3
"""Compile speed and memory of tarn on large generated units, on one core.

Writes units of 1,000, 10,000 and 50,000 functions with the shared generator
(../shared/bench/gen.py), compiles each with tarn at -O=0 and at full
optimization (-O=8191: every optimizer bit below cross-module mode), and,
when tcc is installed, with "tcc -c" for comparison, all pinned to one CPU
(taskset). For each run it prints the CPU time (user + system) and the wall
time (each the best of --repeat runs), the time per function (CPU), the
peak resident memory and that memory per byte of source. The ratios below
use CPU time, which other load on a shared machine disturbs least. The
closing lines give the figures to watch:

  - tarn -O=0 against tcc on the 10,000-function unit;
  - full optimization against -O=0;
  - time per function at the largest size against that at 10,000 (linear
    growth keeps it near 1);
  - peak memory per source byte at the largest size.

    bench/compile_speed.py path/to/tarn [--sizes 1000,10000,50000] [--cpu 2]
                           [--repeat 3] [--keep DIR]

Runs by hand, never as a test: the 50,000-function unit is 60 MB.
"""
import argparse, os, shutil, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "..", "shared", "bench", "gen.py")
FULL = "8191"

# GNU time reports the peak of the compiler itself (a child forked from
# Python would carry the interpreter's pages into its high-water mark).
TIME = "/usr/bin/time"


def measure(argv, cpu, repeat):
    """Best CPU time (user + system) and best wall time in seconds, and the
    peak memory in bytes, of `argv`."""
    pin = ["taskset", "-c", str(cpu)] if shutil.which("taskset") and cpu >= 0 else []
    best_cpu = best_wall = None
    peak = 0
    for _ in range(repeat):
        t = time.perf_counter()
        r = subprocess.run(pin + [TIME, "-f", "peak %M %U %S"] + argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        t = time.perf_counter() - t
        err = r.stderr.decode(errors="replace")
        last = err.strip().splitlines()[-1] if err.strip() else ""
        if r.returncode != 0 or not last.startswith("peak "):
            sys.exit("failed: %s\n%s" % (" ".join(argv), err[-2000:]))
        words = last.split()
        cpu_time = float(words[2]) + float(words[3])
        best_cpu = cpu_time if best_cpu is None else min(best_cpu, cpu_time)
        best_wall = t if best_wall is None else min(best_wall, t)
        peak = max(peak, int(words[1]) * 1024)
    return best_cpu, best_wall, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("tarn")
    ap.add_argument("--sizes", default="1000,10000,50000")
    ap.add_argument("--cpu", type=int, default=2, help="CPU to pin every run to (-1: none)")
    ap.add_argument("--repeat", type=int, default=3, help="runs per measurement; the best time counts")
    ap.add_argument("--keep", help="folder for the generated units (default: a temporary one)")
    ap.add_argument("--generator", default=GEN)
    a = ap.parse_args()
    sizes = [int(x) for x in a.sizes.split(",") if x]
    if not os.path.exists(TIME):
        sys.exit("needs GNU time (%s, Debian package time)" % TIME)
    tcc = shutil.which("tcc")
    work = a.keep or tempfile.mkdtemp(prefix="tarn_speed_")
    os.makedirs(work, exist_ok=True)
    results = {}
    print("%-12s %8s %9s %9s %10s %11s %11s" %
          ("compiler", "funcs", "cpu(s)", "wall(s)", "us/func", "peak(MiB)", "bytes/byte"))
    try:
        for n in sizes:
            src = os.path.join(work, "gen%d.c" % n)
            if not os.path.exists(src):
                subprocess.run([sys.executable, a.generator, "-n", str(n), "-o", src], check=True)
            size = os.path.getsize(src)
            out = os.path.join(work, "out.s")
            runs = [("tarn -O=0", [a.tarn, "-quiet", "-O=0", "-o=" + out, src]),
                    ("tarn -O=" + FULL, [a.tarn, "-quiet", "-O=" + FULL, "-o=" + out, src])]
            if tcc:
                runs.append(("tcc", [tcc, "-c", src, "-o", os.path.join(work, "out.o")]))
            for name, argv in runs:
                t, wall, peak = measure(argv, a.cpu, a.repeat)
                results[name, n] = (t, peak, size)
                print("%-12s %8d %9.2f %9.2f %10.1f %11.1f %11.2f" %
                      (name, n, t, wall, t * 1e6 / n, peak / 2**20, peak / size))
                sys.stdout.flush()
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)

    def ratio(x, y):
        return "%.2f" % (x / y) if y else "-"

    print()
    if tcc and ("tarn -O=0", 10000) in results:
        print("tarn -O=0 / tcc at 10000 functions:        %s" %
              ratio(results["tarn -O=0", 10000][0], results["tcc", 10000][0]))
    for n in sizes:
        print("tarn -O=%s / -O=0 at %d functions: %s" %
              (FULL, n, ratio(results["tarn -O=" + FULL, n][0], results["tarn -O=0", n][0])))
    big = max(sizes)
    if 10000 in sizes and big != 10000:
        for level in ("0", FULL):
            t10, t_big = results["tarn -O=" + level, 10000][0] / 10000, results["tarn -O=" + level, big][0] / big
            print("time per function, %d / 10000, -O=%s:   %s" % (big, level, ratio(t_big, t10)))
    for level in ("0", FULL):
        t, peak, size = results["tarn -O=" + level, big]
        print("peak memory per source byte at %d, -O=%s: %.2f" % (big, level, peak / size))


if __name__ == "__main__":
    main()
