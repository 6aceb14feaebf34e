#!/usr/bin/env python3
"""Code-quality benchmark: compiles each program of this folder at -O=0 and
at full optimization, with the code in main memory and in GPU local RAM
(-gpulocal), runs it on tarnsim with cycle counts and prints, per program,
cycles and code size (bytes of the program's own text sections, counted
from the assembly: 6 bytes for movei, 2 for every other instruction, with
alignment padding) and the ratio full/-O=0, then the geometric mean of the
cycle ratios per placement. A program that does not exit with status 0 (its
self-check failed) is reported as FAIL and makes the script exit with 1.
Then, per function, the frame size at full optimization before and after
stack-slot sharing, from the compiler's optimizer trace (-debug=1024).

usage: run.py BUILD_DIR [--full=-O=N] [--sched] [programs...]
  BUILD_DIR holds src/tarn, tarnsim/tarnsim, runtime/libc (and
  scheduler/tarnsched for --sched).
"""
import argparse, glob, math, os, re, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FULL = "-O=8191"  # every optimization flag except cross-module mode


def code_size(asm):
    """Bytes of the text sections of an assembly file."""
    size, in_text = 0, True
    for line in open(asm):
        s = line.split(";", 1)[0].strip()
        if not s or s.startswith("#"):
            continue
        while re.match(r"^[A-Za-z_.$][\w.$]*:", s):
            s = s.split(":", 1)[1].strip()
        if not s:
            continue
        op = s.split()[0]
        if op == ".text":
            in_text = True
        elif op in (".data", ".bss"):
            in_text = False
        elif op == ".section":
            name = s.split(None, 1)[1].strip().strip('"').split(",")[0].strip('"')
            in_text = name.startswith(".text") or "text" in name or name.startswith(".gpu")
        elif not in_text:
            continue
        elif op in (".p2alignw", ".p2align"):
            n = 1 << int(s.split()[1].split(",")[0])
            size = (size + n - 1) // n * n
        elif op in (".align", ".balign"):
            n = int(s.split()[1].split(",")[0])
            size = (size + n - 1) // n * n
        elif op in (".long", ".4byte"):
            size += 4 * len(s.split(None, 1)[1].split(","))
        elif op in (".2byte", ".short", ".word"):
            size += 2 * len(s.split(None, 1)[1].split(","))
        elif op == ".byte":
            size += len(s.split(None, 1)[1].split(","))
        elif op.startswith("."):
            continue
        else:
            size += 6 if op == "movei" else 2
    return size


def run_one(a, src, level, local, tmp):
    stem = os.path.splitext(os.path.basename(src))[0]
    asm = os.path.join(tmp, "%s%s%s.s" % (stem, level.replace("=", ""), "L" if local else ""))
    cc = [a.tarn, "-quiet", level] + (["-gpulocal"] if local else []) + ["-o=" + asm, src]
    r = subprocess.run(cc, capture_output=True, text=True)
    if r.returncode:
        return None, None, "compile: " + r.stderr.strip()[:200]
    if a.sched:
        out = asm[:-2] + ".sched.s"
        r = subprocess.run([a.tarnsched, "-quiet", asm, out], capture_output=True, text=True)
        if r.returncode:
            return None, None, "schedule: " + r.stderr.strip()[:200]
        asm = out
    size = code_size(asm)
    sim = [a.tarnsim, "-runtime=" + os.path.join(ROOT, "runtime"),
           "-runtime=" + os.path.join(a.build, "runtime", "libc"), "-cycles", asm]
    r = subprocess.run(sim, capture_output=True, text=True)
    m = re.search(r"cycles: (\d+)", r.stderr)
    if r.returncode or not m:
        return None, size, "status %d %s" % (r.returncode, r.stderr.strip()[:200])
    return int(m.group(1)), size, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--full", default=FULL)
    ap.add_argument("--sched", action="store_true")
    ap.add_argument("programs", nargs="*")
    a = ap.parse_args()
    a.tarn = os.path.join(a.build, "src", "tarn")
    a.tarnsim = os.path.join(a.build, "tarnsim", "tarnsim")
    a.tarnsched = os.path.join(a.build, "scheduler", "tarnsched")
    progs = a.programs or sorted(glob.glob(os.path.join(HERE, "*.c")))
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for local in (False, True):
            print("%s  (full optimization: %s)" % ("GPU local RAM (-gpulocal)" if local else
                                                   "main memory", a.full))
            print("%-14s %10s %10s %6s %8s %8s %6s" % (
                "program", "cycles O0", "cycles", "ratio", "size O0", "size", "ratio"))
            logs = []
            for src in progs:
                name = os.path.splitext(os.path.basename(src))[0]
                c0, s0, e0 = run_one(a, src, "-O=0", local, tmp)
                c1, s1, e1 = run_one(a, src, a.full, local, tmp)
                if e0 or e1:
                    failed = True
                    print("%-14s FAIL %s" % (name, e0 or e1))
                    continue
                logs.append(math.log(c1 / c0))
                print("%-14s %10d %10d %6.3f %8d %8d %6.3f" % (
                    name, c0, c1, c1 / c0, s0, s1, s1 / s0))
            if logs:
                print("geometric mean of cycle ratios: %.3f\n" % math.exp(sum(logs) / len(logs)))
        print_frames(a, progs, tmp)
    sys.exit(1 if failed else 0)


def print_frames(a, progs, tmp):
    """Frame sizes per function before and after stack-slot sharing."""
    print("frames at %s (bytes before and after stack-slot sharing)" % a.full)
    print("%-14s %-24s %8s %8s" % ("program", "function", "before", "after"))
    total = [0, 0]
    for src in progs:
        name = os.path.splitext(os.path.basename(src))[0]
        asm = os.path.join(tmp, name + "frames.s")
        r = subprocess.run([a.tarn, "-quiet", a.full, "-debug=1024", "-o=" + asm, src],
                           capture_output=True, text=True)
        for m in re.finditer(r"^frame of (\S+): (\d+) -> (\d+) bytes$", r.stdout, re.M):
            before, after = int(m.group(2)), int(m.group(3))
            total[0] += before
            total[1] += after
            print("%-14s %-24s %8d %8d" % (name, m.group(1), before, after))
    print("%-14s %-24s %8d %8d" % ("total", "", total[0], total[1]))


if __name__ == "__main__":
    main()
