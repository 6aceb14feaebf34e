#!/usr/bin/env python3
"""Differential testing against the host: generates programs with csmith,
compiles each with gcc -m32 and with tarn, runs ours on tarnsim and
compares the printed checksums. The little-endian host can disagree with
this big-endian target without a fault (a union written through one member
and hashed through another), so a disagreement is settled by a 32-bit
big-endian reference: the program built by clang for mips-linux-gnu and
run under qemu-mips, which has the target's sizes and byte order. Agreement
with it counts as agreement ("agree-big-endian"). Mismatches, our compile
failures and our run failures are kept with their seed (in --keep: the
program, the outputs and the commands that reproduce it) for reduction with
cvise. Programs that run too long on the host are skipped. Prints one
summary line; the exit status is 1 when any seed neither agreed nor was
skipped.

    run_csmith.py --tarn=build/src/tarn --tarnsim=build/tarnsim/tarnsim \
        --runtime=runtime --runtime=build/runtime/libc --first-seed=1 --count=200

Needs the Debian packages csmith, libcsmith-dev and gcc-multilib, and for
the reference clang, binutils-mips-linux-gnu, libc6-dev-mips-cross,
libgcc-12-dev-mips-cross and qemu-user (scripts/deps.sh installs them; the
cross gcc itself cannot be installed beside gcc-multilib); without the
reference a disagreement stays a mismatch.
"""
import argparse, concurrent.futures, os, shlex, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# Without packed structs and type-punned union reads the checksum does not
# depend on the host's byte order, except where a union written through a
# struct member is hashed through another member (rare). Bit-fields, long
# long and 64-bit math are in: both compilers give them the same widths.
CSMITH_OPTIONS = ["--no-packed-struct", "--no-union-read-type-sensitive", "--no-argc",
                  "--math-notmp"]
ORDER = ["agree", "agree-big-endian", "mismatch", "compile-failure", "run-failure", "sim-step-limit", "skipped"]
KEPT = ("mismatch", "compile-failure", "run-failure", "sim-step-limit")
STEP_LIMIT_STATUS = 120

def run(argv, timeout):
    try:
        return subprocess.run(argv, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None

def text(r):
    return r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace")

class Seed:
    """One seed's commands, results and verdict."""
    def __init__(self, seed, a, work):
        self.seed, self.work = seed, work
        self.src = os.path.join(work, "prog.c")
        self.host = os.path.join(work, "host")
        self.asm = os.path.join(work, "prog.s")
        self.gen = [a.csmith, "--seed", str(seed), "-o", self.src] + CSMITH_OPTIONS + \
                   a.csmith_option
        self.host_cc = [a.gcc, "-m32", "-w", "-O1", "-I" + a.csmith_include,
                        "-DUSE_MATH_MACROS_NOTMP", self.src, "-o", self.host]
        self.tarn = [a.tarn, "-quiet", "-I" + os.path.join(ROOT, "include"),
                     "-I" + a.csmith_include, "-DUSE_MATH_MACROS_NOTMP"] + a.tarn_option + \
                    ["-o=" + self.asm, self.src]
        self.sched = [a.tarnsched, "-quiet", self.asm, self.asm + ".sched.s"] if a.tarnsched else None
        if self.sched:
            self.asm += ".sched.s"
        self.sim = [a.tarnsim] + ["-runtime=" + d for d in a.runtime] + a.tarnsim_option + \
                   [self.asm]
        self.ref = os.path.join(work, "ref")
        self.ref_cc = shlex.split(a.ref_cc) + ["-static", "-w", "-O1", "-I" + a.csmith_include,
                       "-DUSE_MATH_MACROS_NOTMP", self.src, "-o", self.ref]
        self.ref_run = [a.qemu, self.ref]
        self.want = self.got = self.ref_out = b""

def big_endian_reference(s, a):
    """The reference build's output, or None with the reason."""
    if not (shutil.which(shlex.split(a.ref_cc)[0]) and shutil.which(a.qemu)):
        return None, "no big-endian reference (%s, %s)" % (a.ref_cc, a.qemu)
    r = run(s.ref_cc, 120)
    if not r or r.returncode != 0:
        return None, "reference compiler failed"
    r = run(s.ref_run, a.ref_timeout)
    if not r or r.returncode != 0:
        return None, "reference run too slow or failed"
    return r.stdout, ""

def judge(s, a):
    if not run(s.gen, 60):
        return "skipped", "csmith timed out"
    r = run(s.host_cc, 120)
    if not r or r.returncode != 0:
        return "skipped", "host compiler failed"
    want = run([s.host], a.host_timeout)
    if not want or want.returncode != 0:
        return "skipped", "host run too slow or failed"
    s.want = want.stdout
    r = run(s.tarn, 300)
    if not r or r.returncode != 0:
        return "compile-failure", text(r) if r else "tarn timed out"
    if s.sched:
        r = run(s.sched, 300)
        if not r or r.returncode != 0:
            return "compile-failure", "tarnsched: " + (text(r) if r else "timed out")
    got = run(s.sim, a.sim_timeout)
    if not got:
        return "run-failure", "tarnsim timed out"
    s.got = got.stdout
    if got.returncode == STEP_LIMIT_STATUS:
        return "sim-step-limit", text(got)
    if got.returncode != 0:
        return "run-failure", "status %d\n%s" % (got.returncode, text(got))
    if got.stdout == want.stdout:
        return "agree", ""
    ref, why = big_endian_reference(s, a)
    if ref == got.stdout:
        return "agree-big-endian", ""
    s.ref_out = ref or b""
    return "mismatch", "host: %s\nours: %s\nbig-endian reference: %s\n" % (
        want.stdout.decode("utf-8", "replace"), got.stdout.decode("utf-8", "replace"),
        why or ref.decode("utf-8", "replace"))

def keep(s, verdict, detail, a):
    d = os.path.join(a.keep, "seed%d" % s.seed)
    os.makedirs(d, exist_ok=True)
    shutil.copy(s.src, d)
    with open(os.path.join(d, verdict + ".txt"), "w") as f:
        f.write(detail)
    with open(os.path.join(d, "host.out"), "wb") as f:
        f.write(s.want)
    with open(os.path.join(d, "tarn.out"), "wb") as f:
        f.write(s.got)
    with open(os.path.join(d, "reference.out"), "wb") as f:
        f.write(s.ref_out)
    with open(os.path.join(d, "commands.sh"), "w") as f:
        f.write("# run in this folder\n")
        for argv in (s.host_cc, [s.host], s.tarn, s.sim, s.ref_cc, s.ref_run):
            line = " ".join(shlex.quote(x) for x in argv)
            f.write(line.replace(s.work + "/", "./") + "\n")

def one_seed(seed, a):
    with tempfile.TemporaryDirectory() as work:
        s = Seed(seed, a, work)
        verdict, detail = judge(s, a)
        if verdict in KEPT:
            keep(s, verdict, detail, a)
        return seed, verdict

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarn", required=True)
    ap.add_argument("--tarnsim", required=True)
    ap.add_argument("--runtime", action="append", default=None,
                    help="run-time library directory, the compiled C parts included "
                         "(default: runtime/ and build/runtime/libc)")
    ap.add_argument("--tarn-option", action="append", default=[], help="extra tarn option")
    ap.add_argument("--tarnsim-option", action="append", default=[], help="extra tarnsim option")
    ap.add_argument("--csmith", default="csmith")
    ap.add_argument("--csmith-option", action="append", default=[],
                    help="extra csmith option, e.g. --no-longlong or --no-bitfields")
    ap.add_argument("--tarnsched", help="pass tarn's output through this scheduler")
    ap.add_argument("--csmith-include", default="/usr/include/csmith")
    ap.add_argument("--gcc", default="gcc")
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--host-timeout", type=float, default=3.0,
                    help="seconds; programs slower than this on the host are skipped")
    ap.add_argument("--sim-timeout", type=float, default=600.0)
    ap.add_argument("--ref-cc", default="clang --target=mips-linux-gnu",
                    help="compiler command of the big-endian reference build")
    ap.add_argument("--qemu", default="qemu-mips", help="runs the reference build")
    ap.add_argument("--ref-timeout", type=float, default=120.0,
                    help="seconds for the reference run under qemu")
    ap.add_argument("--keep", default="csmith-failures")
    a = ap.parse_args()
    a.runtime = a.runtime or [os.path.join(ROOT, "runtime"),
                              os.path.join(ROOT, "build", "runtime", "libc")]
    for tool in (a.csmith, a.gcc):
        if not shutil.which(tool):
            sys.exit("run_csmith.py: %s not found" % tool)
    # A csmith that refuses its options would skip every seed in silence.
    with tempfile.TemporaryDirectory() as work:
        r = run(Seed(a.first_seed, a, work).gen, 60)
        if r and r.returncode != 0:
            sys.exit("run_csmith.py: csmith failed: %s" % text(r))
    counts = dict.fromkeys(ORDER, 0)
    seeds = range(a.first_seed, a.first_seed + a.count)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for seed, verdict in pool.map(lambda n: one_seed(n, a), seeds):
            counts[verdict] += 1
            if verdict in KEPT:
                print("seed %d: %s" % (seed, verdict), flush=True)
    print("csmith: %d seeds from %d: " % (a.count, a.first_seed) +
          ", ".join("%d %s" % (counts[k], k) for k in ORDER))
    sys.exit(0 if counts["agree"] + counts["skipped"] == a.count else 1)

if __name__ == "__main__":
    main()
