#!/usr/bin/env bash
# Builds the tools and compiles the sample program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/plain -G Ninja >/dev/null
cmake --build build/plain -j "$(nproc)"
out=$(mktemp -d)
cp examples/hello.c "$out/"
build/plain/src/tarn -quiet "$out/hello.c"
cat "$out/hello.asm"
