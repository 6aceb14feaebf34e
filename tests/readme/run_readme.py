#!/usr/bin/env python3
"""Runs the examples of a Markdown guide (README.md's user's guide) and
checks what they print.

In the guide:
  - a ```c block whose first line is a comment starting with a file name
    ("/* hello.c: ... */") is written to that file;
  - a ```sh block holds commands ("$ " lines), each followed by the
    standard output it must print (exact lines; "..." inside a line
    matches any text). Blocks run in order in one scratch folder, with
    the repository's include/ and runtime/ and the compiled run-time
    (build/plain/runtime/libc) linked in, so commands read as they would
    from the top of the repository, and the built programs on PATH.
Other blocks (indented ones included) are not run.

usage: run_readme.py --bin-dir=DIR... --libc=DIR --repo=DIR GUIDE.md
"""
import argparse, os, re, subprocess, sys, tempfile

def blocks(text):
    for m in re.finditer(r"^```(\w+)\n(.*?)^```$", text, re.S | re.M):
        yield m.group(1), m.group(2)

def matches(want, got):
    parts = [re.escape(p) for p in want.split("...")]
    return re.fullmatch(".*".join(parts), got) is not None

def run_block(body, cwd, env):
    """Runs the commands of one sh block; returns a list of problems."""
    problems, cmds = [], []
    for line in body.splitlines():
        if line.startswith("$ "):
            cmds.append([line[2:], []])
        elif cmds:
            cmds[-1][1].append(line)
        elif line.strip():
            problems.append("output line before any command: %r" % line)
    # One shell for the whole block, so that "echo $?" sees the previous
    # command's status; a marker line separates the commands' outputs.
    marker = "@@readme-command-done@@"
    script = "".join("%s\n__s=$?; echo %s; (exit $__s)\n" % (c, marker) for c, _ in cmds)
    r = subprocess.run(["bash", "-c", script], cwd=cwd, env=env, capture_output=True,
                       text=True, timeout=300)
    outputs = r.stdout.split(marker + "\n")
    for i, (cmd, want) in enumerate(cmds):
        got = outputs[i].splitlines() if i < len(outputs) else ["<not run>"]
        if len(got) != len(want) or not all(matches(w, g) for w, g in zip(want, got)):
            problems.append("$ %s\n--- expected\n%s\n--- got\n%s\n--- stderr\n%s" % (
                cmd, "\n".join(want), "\n".join(got), r.stderr))
    return problems

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin-dir", action="append", default=[])
    ap.add_argument("--libc", required=True)
    ap.add_argument("--repo", required=True)
    ap.add_argument("guide")
    a = ap.parse_args()
    text = open(a.guide, encoding="utf-8").read()
    problems, commands = [], 0
    with tempfile.TemporaryDirectory() as d:
        for name in ("include", "runtime"):
            os.symlink(os.path.join(a.repo, name), os.path.join(d, name))
        os.makedirs(os.path.join(d, "build", "plain", "runtime"))
        os.symlink(a.libc, os.path.join(d, "build", "plain", "runtime", "libc"))
        env = dict(os.environ)
        env["PATH"] = os.pathsep.join(a.bin_dir + [env.get("PATH", "")])
        for kind, body in blocks(text):
            if kind == "c":
                m = re.match(r"\s*/\*\s*([\w.-]+\.[ch])\b", body)
                if m:
                    open(os.path.join(d, m.group(1)), "w", encoding="utf-8").write(body)
            elif kind == "sh":
                commands += sum(1 for l in body.splitlines() if l.startswith("$ "))
                problems += run_block(body, d, env)
    if commands == 0:
        problems.append("no commands found in %s" % a.guide)
    if problems:
        sys.exit("\n\n".join(problems))
    print("%d commands ran as the guide says" % commands)

if __name__ == "__main__":
    main()
