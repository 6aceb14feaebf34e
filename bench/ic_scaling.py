#!/usr/bin/env python3
"""Compiles generated translation units of growing size (N functions with
loops, switches and calls) at -O=0 with -noasm -ic1 and prints the time and
peak memory per size, so that linear growth can be checked by eye:
the last column (time per function) should stay flat.

usage: ic_scaling.py PATH/TO/tarn [N ...]   (default sizes 500 1000 2000 4000)
"""
import os, subprocess, sys, tempfile, time

FUNC = """int f{i}(int n, int *p) {{
  int i, s;
  s = 0;
  for (i = 0; i < n; i++) {{
    switch (p[i] & 3) {{
    case 0: s += i; break;
    case 1: s -= p[i]; break;
    case 2: s = s * 3 + f{j}(i, p); break;
    default: s ^= i;
    }}
    while (s > 1000 && n) s = s / 2;
  }}
  return s ? s : n;
}}
"""

def generate(n, path):
    with open(path, "w") as f:
        for i in range(n):
            f.write("int f%d(int n, int *p);\n" % i)
        for i in range(n):
            f.write(FUNC.format(i=i, j=(i * 7 + 1) % n))

def run(tarn, n, d):
    src = os.path.join(d, "gen%d.c" % n)
    generate(n, src)
    # A fresh interpreter per run, so that its children's peak is this run's.
    probe = ("import resource, subprocess, sys\n"
             "r = subprocess.run(sys.argv[1:], capture_output=True)\n"
             "sys.stderr.write(r.stderr.decode()[:2000])\n"
             "print(r.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    t0 = time.perf_counter()
    r = subprocess.run([sys.executable, "-c", probe, tarn, "-quiet", "-O=0", "-noasm", "-ic1", src],
                       capture_output=True)
    elapsed = time.perf_counter() - t0
    status, rss = r.stdout.decode().split()
    if status != "0":
        sys.exit("tarn failed on %d functions:\n%s" % (n, r.stderr.decode()))
    return elapsed, int(rss)

def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sizes = [int(a) for a in sys.argv[2:]] or [500, 1000, 2000, 4000]
    print("%8s %10s %12s %14s" % ("funcs", "seconds", "maxrss(KiB)", "us/function"))
    with tempfile.TemporaryDirectory() as d:
        for n in sizes:
            t, rss = run(sys.argv[1], n, d)
            print("%8d %10.3f %12d %14.1f" % (n, t, rss, t * 1e6 / n))

if __name__ == "__main__":
    main()
