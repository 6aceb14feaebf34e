#!/usr/bin/env bash
# Builds the tools, compiles the sample program with tarn and runs it on the
# simulated GPU, printing its output and the cycle count.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/plain -G Ninja >/dev/null
cmake --build build/plain -j "$(nproc)"
src=${1:-examples/hello.c}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/plain/src/tarn -quiet -Iinclude -o="$out/prog.s" "$src"
build/plain/tarnsim/tarnsim -runtime=runtime -cycles "$out/prog.s"
