#!/usr/bin/env python3
"""Preprocessing throughput of tarn on generated inputs.

Writes a translation unit of N blocks, each defining macros and expanding
them through several levels (object-like chains, function-like calls
nested in arguments, stringizing and pasting, conditionals and a guarded
include), runs "tarn -quiet -noasm -E" on it for doubling N and prints the
time per block. Linear growth shows as a flat time per block.

    bench/pp_throughput.py path/to/tarn [--blocks 2000] [--steps 5]
"""
import argparse, os, subprocess, sys, tempfile, time

BLOCK = """\
#define A{i} {i}
#define B{i} (A{i} + A{i})
#define C{i}(x) ((x) * B{i})
#define D{i}(x, y) C{i}(x) + C{i}(y) + CAT(v, {i})
#define S{i}(...) STR(__VA_ARGS__)
#if A{i} % 3 == 0 && defined(B{i})
int f{i}(void) {{ return D{i}(C{i}(1), C{i}(2)) + sizeof S{i}(a, b, {i}); }}
#elif A{i} % 3 == 1
int f{i}(void) {{ return G(G(G(A{i}))); }}
#else
#include "guard.h"
int f{i}(void) {{ return H(D{i}(3, 4), 5); }}
#endif
#undef A{i}
"""

PRELUDE = """\
#define CAT(a, b) a ## b
#define STR(...) #__VA_ARGS__
#define G(x) ((x) + 1)
#define H(x, y) G(x) * G(y)
"""

GUARD = "#ifndef GUARD_H\n#define GUARD_H\nint guarded;\n#endif\n"


def run(tarn, folder, blocks):
    src = os.path.join(folder, "t%d.c" % blocks)
    with open(src, "w") as f:
        f.write(PRELUDE)
        for i in range(blocks):
            f.write(BLOCK.format(i=i))
    size = os.path.getsize(src)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        r = subprocess.run([tarn, "-quiet", "-noasm", "-E", src], cwd=folder, capture_output=True)
        elapsed = time.perf_counter() - start
        if r.returncode != 0:
            sys.exit("tarn failed:\n" + r.stderr.decode(errors="replace"))
        best = elapsed if best is None else min(best, elapsed)
    return size, best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarn")
    ap.add_argument("--blocks", type=int, default=2000)
    ap.add_argument("--steps", type=int, default=5)
    args = ap.parse_args()
    args.tarn = os.path.abspath(args.tarn)
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "guard.h"), "w") as f:
            f.write(GUARD)
        print("%10s %12s %10s %14s %12s" % ("blocks", "bytes", "seconds", "us per block", "MB/s"))
        blocks = args.blocks
        for _ in range(args.steps):
            size, secs = run(args.tarn, d, blocks)
            print("%10d %12d %10.3f %14.2f %12.2f" % (blocks, size, secs, secs * 1e6 / blocks, size / secs / 1e6))
            blocks *= 2


if __name__ == "__main__":
    main()
