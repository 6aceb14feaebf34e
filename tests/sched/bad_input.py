#!/usr/bin/env python3
"""Runs the real tarnsched on inputs a case table cannot hold: binary
garbage with every byte value, lines of megabytes, and an input that is a
directory. Usage: bad_input.py path/to/tarnsched"""
import os, subprocess, sys, tempfile

def run(prog, d, *args):
    r = subprocess.run([prog, "-quiet", *args], cwd=d, capture_output=True, timeout=60)
    return r.returncode, r.stdout.decode("utf-8", "replace")

def check(errors, name, cond, detail=""):
    if not cond:
        errors.append("%s %s" % (name, detail))

def main():
    prog, errors = sys.argv[1], []
    with tempfile.TemporaryDirectory() as d:
        garbage = bytes((i * 7919 + i // 256) % 256 for i in range(1 << 16))
        cases = {
            "garbage": garbage,
            "garbage-lines": b"\tload\t(r1),r2\n" + garbage.replace(b"\n", b"") + b"\n\tadd\tr3,r4\n",
            "megabyte-line": b"\tload\t(r1),r2\n#" + b"x" * (4 << 20) + b"\n",
            "megabyte-instruction": b"\tadd\tr1,r2" + b" " * (2 << 20) + b";c\n\tload\t(r3),r4\n",
        }
        for name, data in cases.items():
            open(os.path.join(d, name), "wb").write(data)
            status, out = run(prog, d, name, name + ".out")
            check(errors, name, status == 0 and out == "", "status %d, output %r" % (status, out[:200]))
            got = open(os.path.join(d, name + ".out"), "rb").read()
            want = data
            if name == "megabyte-instruction":  # the load goes first; the add stays whole
                lines = data.split(b"\n")
                want = lines[1] + b"\n" + lines[0] + b"\n"
            check(errors, name, got == want, "output differs")
        os.mkdir(os.path.join(d, "dir"))
        status, out = run(prog, d, "dir", "x.out")
        check(errors, "directory input", status == 1 and out.startswith("Could not "), "%d %r" % (status, out))
        status, out = run(prog, d, "garbage", "garbage")
        check(errors, "output is the input", status == 1 and
              out == 'Could not open output file "garbage"\n', "%d %r" % (status, out))
        check(errors, "output is the input", open(os.path.join(d, "garbage"), "rb").read() == garbage,
              "the input was changed")
    for e in errors:
        print("FAIL", e)
    return 1 if errors else 0

if __name__ == "__main__":
    sys.exit(main())
