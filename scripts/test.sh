#!/usr/bin/env bash
# Builds everything twice (plain, and with ASan+UBSan) and runs the whole suite in both:
# unit, black-box and execution tests; the plain build also runs a fixed set of csmith
# programs against the host compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
for cfg in plain asan; do
  dir=build/$cfg
  extra=(-DTARN_EXEC_TESTS=ON -DTARN_RUNTIME_C=ON)
  if [ "$cfg" = asan ]; then extra+=(-DTARN_SANITIZE=ON); else extra+=(-DTARN_CSMITH_TESTS=ON); fi
  cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== test suite: $cfg build"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done
