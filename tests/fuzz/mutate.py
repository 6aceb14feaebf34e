#!/usr/bin/env python3
"""Mutation fuzzer for tarn, tarnsched and tarnsim.

Takes the suite's own sources as seeds (the execution programs, the run-time
library, the C files of the black-box cases for tarn; the scheduler's test
programs, the run-time assembly and tarn's output for a few execution
programs for tarnsched and tarnsim), mutates each input by deleting,
duplicating and swapping tokens and lines, runs the tool on it and reports

    crash   a signal, or a sanitizer report (AddressSanitizer, UBSan)
    leak    a LeakSanitizer report
    hang    the run took longer than --timeout seconds
    internal  tarn's internal error (message 158)

A bad input may draw any number of messages and a failing exit status; only
the four kinds above are findings. Each finding is saved once per signature
(kind and the first frame or message) under --out, with the tool's error
output beside it. The input sequence depends only on --seed, so a finding is
reproduced by running the same seed and count again. Exit status 1 when
anything was found.

    mutate.py --build=build/asan --count=300 --seed=1       # a short slice
    mutate.py --build=build/asan --minutes=25 --jobs=4      # a long run
"""
import argparse, concurrent.futures, glob, hashlib, os, random, re, shutil, signal
import subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

TOKEN = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|[A-Za-z_.$][\w.$]*|'
                   r'0[xX][0-9a-fA-F]+|\d+|<<=|>>=|->|\+\+|--|<<|>>|[<>=!&|^+\-*/%]=|'
                   r'&&|\|\||##|\.\.\.|\s+|.', re.S)

# Options tarn is run with, one set per input (picked by the input's random stream).
TARN_OPTIONS = [[], ["-O=2"], ["-O=1"], ["-O=0", "-dsplocal", "-dsp"], ["-c11"], ["-ansi"],
                ["-c89"], ["-O=2", "-gpulocal"]]


def blackbox_c_files():
    """The C files of the black-box cases, as (name, text)."""
    found = []
    for cases in sorted(glob.glob(os.path.join(ROOT, "tests", "blackbox", "*.cases"))):
        text, name = None, None
        for line in open(cases, encoding="utf-8", errors="replace"):
            m = re.match(r"--- file (\S+\.[ch])\s*$", line)
            if m:
                if name and text:
                    found.append((name, "".join(text)))
                name, text = os.path.basename(cases) + ":" + m.group(1), []
            elif line.startswith("--- ") or line.startswith("=== ") or line.startswith("$ "):
                if name and text:
                    found.append((name, "".join(text)))
                name, text = None, None
            elif text is not None:
                text.append(line)
        if name and text:
            found.append((name, "".join(text)))
    return found


def c_seeds():
    seeds = []
    for pattern in ("tests/exec/*.c", "tests/sched/c/*.c", "runtime/*.c", "examples/*.c"):
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            seeds.append((os.path.relpath(path, ROOT), open(path, encoding="utf-8",
                                                            errors="replace").read()))
    return seeds + blackbox_c_files()


def asm_seeds(tarn, work):
    seeds = []
    for pattern in ("tests/sched/programs/*.s", "runtime/*.s"):
        for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
            seeds.append((os.path.relpath(path, ROOT), open(path, errors="replace").read()))
    # tarn's own output for a few programs: what both tools read in practice.
    programs = sorted(glob.glob(os.path.join(ROOT, "tests", "exec", "*.c")))[::12]
    for i, src in enumerate(programs):
        out = os.path.join(work, "seed%d.s" % i)
        r = subprocess.run([tarn, "-quiet", "-O=2", "-I" + os.path.join(ROOT, "include"),
                            "-o=" + out, src], capture_output=True, timeout=120)
        if r.returncode == 0 and os.path.exists(out):
            seeds.append((os.path.relpath(src, ROOT) + ".s", open(out).read()))
    return seeds


def mutate(text, rnd):
    """Deletes, duplicates or swaps 1 to 4 tokens or lines of `text`."""
    for _ in range(rnd.randint(1, 4)):
        if rnd.random() < 0.5:
            units = TOKEN.findall(text)
            idx = [i for i, u in enumerate(units) if not u.isspace()]
        else:
            units = text.splitlines(True)
            idx = list(range(len(units)))
        if not idx:
            continue
        i = rnd.choice(idx)
        op = rnd.randrange(3)
        if op == 0:
            del units[i]
        elif op == 1:
            units.insert(i, units[i] if units[i].endswith("\n") or units[i].isspace()
                         else units[i] + " ")
        else:
            j = rnd.choice(idx)
            units[i], units[j] = units[j], units[i]
        text = "".join(units)
    return text


# Allocation helpers skipped when naming the place a leak was allocated from.
ALLOCATORS = re.compile(r"(alloc_or_die|realloc_or_die|new_\w+|copy_\w+|add_string|"
                        r"operator new|std::)")


def signature(kind, err):
    if kind == "leak":
        block = err[err.find("leak of"):]
        for fn in re.findall(r"#\d+ 0x[0-9a-f]+ in (.+?) /\S*/(?:src|tarnsim)/", block):
            fn = fn.split("(")[0]
            if not ALLOCATORS.match(fn):
                return "leak " + fn
    m = re.search(r"SUMMARY: \w+Sanitizer: (\S+)(?: \S+)? in (\S+)", err)
    if m:
        return "%s %s" % (m.group(1), m.group(2))
    frames = re.findall(r"#\d+ 0x[0-9a-f]+ in (\S+) (\S*/(?:src|tarnsim)/\S+)", err)
    if frames:
        return "%s %s" % (kind, frames[0][0])
    m = re.search(r"(\S+:\d+):\d+: runtime error: (.*)", err)
    if m:
        return "ub %s" % m.group(1)
    m = re.search(r"internal error \d+ in line \d+ of file (\S+)", err)
    if m:
        return "internal %s" % m.group(0)
    return kind


def classify(returncode, err):
    if "LeakSanitizer" in err:
        return "leak"
    if returncode < 0 or "AddressSanitizer" in err or "runtime error:" in err:
        return "crash"
    if re.search(r"internal error \d+ in line", err):
        return "internal"
    return None


class Tool:
    def __init__(self, name, exe, suffix, argv):
        self.name, self.exe, self.suffix, self.argv = name, exe, suffix, argv


def make_tools(build, wanted):
    include = os.path.join(ROOT, "include")
    exec_dir = os.path.join(ROOT, "tests", "exec")  # check.h
    runtime = ["-runtime=" + os.path.join(ROOT, "runtime")]
    libc = os.path.join(build, "runtime", "libc")
    if os.path.isdir(libc):
        runtime.append("-runtime=" + libc)
    tools = {
        "tarn": Tool("tarn", os.path.join(build, "src", "tarn"), ".c",
                     lambda exe, f, opts, out: [exe, "-quiet", "-I" + include, "-I" + exec_dir] + opts +
                     ["-o=" + out + ".s", f]),
        "tarnsched": Tool("tarnsched", os.path.join(build, "src", "scheduler", "tarnsched"), ".s",
                          lambda exe, f, opts, out: [exe, "-quiet", f, out + ".s"]),
        "tarnsim": Tool("tarnsim", os.path.join(build, "tarnsim", "tarnsim"), ".s",
                        lambda exe, f, opts, out: [exe, "-steps=300000"] + runtime + [f]),
    }
    return [tools[n] for n in wanted if os.path.exists(tools[n].exe)]


def run_one(tool, text, opts, work, n, timeout):
    path = os.path.join(work, "in%s%s" % (n, tool.suffix))
    with open(path, "w") as f:
        f.write(text)
    out = os.path.join(work, "out%s" % n)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1")
    try:
        r = subprocess.run(tool.argv(tool.exe, path, opts, out), capture_output=True,
                           timeout=timeout, env=env, cwd=work)
        err = r.stderr.decode("utf-8", "replace")
        kind = classify(r.returncode, err)
    except subprocess.TimeoutExpired:
        kind, err = "hang", "timeout after %g s" % timeout
    for p in (path, out + ".s"):
        if os.path.exists(p):
            os.remove(p)
    return kind, err


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True, help="build tree holding src/tarn etc.")
    ap.add_argument("--tools", default="tarn,tarnsched,tarnsim")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=300, help="inputs per tool")
    ap.add_argument("--minutes", type=float, help="run this long instead of --count")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--out", help="folder for the findings (default: none saved)")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    tools = make_tools(build, a.tools.split(","))
    if not tools:
        sys.exit("no tools found under " + build)
    work = tempfile.mkdtemp(prefix="tarnfuzz")
    tarn = os.path.join(build, "src", "tarn")
    seeds = {".c": c_seeds(), ".s": asm_seeds(tarn, work) if os.path.exists(tarn) else []}
    found, counts, runs = {}, {}, 0
    deadline = time.time() + a.minutes * 60 if a.minutes else None
    stop = []
    # SIGTERM or ^C ends a run after the inputs in flight, with its figures.
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.append(True))

    def inputs():
        n = 0
        while deadline or n < a.count:
            for tool in tools:
                rnd = random.Random("%d:%s:%d" % (a.seed, tool.name, n))
                name, text = rnd.choice(seeds[tool.suffix])
                opts = rnd.choice(TARN_OPTIONS) if tool.name == "tarn" else []
                yield tool, name, mutate(text, rnd), opts, n
            n += 1

    try:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            pending = set()
            source = inputs()
            done = False
            while not done or pending:
                while not done and len(pending) < a.jobs * 2:
                    if stop or (deadline and time.time() > deadline):
                        done = True
                        break
                    try:
                        tool, name, text, opts, n = next(source)
                    except StopIteration:
                        done = True
                        break
                    slot = "%s%d" % (tool.name, n)
                    fut = pool.submit(run_one, tool, text, opts, work, slot, a.timeout)
                    fut.meta = (tool, name, text, opts)
                    pending.add(fut)
                if not pending:
                    break
                ready, pending = concurrent.futures.wait(
                    pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for fut in ready:
                    runs += 1
                    tool, name, text, opts = fut.meta
                    kind, err = fut.result()
                    if not kind:
                        continue
                    sig = tool.name + ": " + signature(kind, err)
                    counts[kind] = counts.get(kind, 0) + 1
                    if sig in found:
                        continue
                    found[sig] = (name, opts)
                    print("%s (from %s %s)" % (sig, name, " ".join(opts)), flush=True)
                    if a.out:
                        os.makedirs(a.out, exist_ok=True)
                        h = hashlib.sha1(sig.encode()).hexdigest()[:10]
                        base = os.path.join(a.out, "%s-%s-%s" % (tool.name, kind, h))
                        with open(base + tool.suffix, "w") as f:
                            f.write(text)
                        with open(base + ".txt", "w") as f:
                            f.write("%s\noptions: %s\nseed file: %s\n\n%s" % (
                                sig, " ".join(opts), name, err))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d runs; %s; %d distinct" % (
        runs, ", ".join("%s %d" % kv for kv in sorted(counts.items())) or "no findings",
        len(found)))
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
