#!/usr/bin/env bash
# Builds everything twice (plain, and with ASan+UBSan) and runs the whole suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
for cfg in plain asan; do
  dir=build/$cfg
  extra=()
  [ "$cfg" = asan ] && extra=(-DTARN_SANITIZE=ON)
  cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== test suite: $cfg build"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done
