#!/usr/bin/env bash
# Coverage-guided fuzzing of tarn, tarnsched and tarnsim with afl++ (the
# Debian package afl++, installed by scripts/deps.sh).
#
#   tests/fuzz/afl.sh build                 # instrumented build in build/afl
#   tests/fuzz/afl.sh run TOOL MINUTES [CORES] [OUT]
#                                           # TOOL: tarn, tarnsched or tarnsim
#   tests/fuzz/afl.sh replay TOOL OUT BUILD # replays the saved crashes and hangs
#                                           # through BUILD (e.g. build/asan)
#
# The instrumented programs are built with AddressSanitizer (AFL_USE_ASAN),
# so a memory fault is a crash even when it would not end the process. The
# seeds are the suite's own small inputs (see seeds()). A run of CORES
# processes (one main, the others secondary) stops after MINUTES and prints
# the executions, crashes and hangs from afl-whatsup; findings stay in OUT
# (default build/afl-out/TOOL). Leaks are not detected under afl++ (it
# switches LeakSanitizer off); `replay` runs the findings through a
# sanitizer build with leak detection, and mutate.py reports leaks too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build/afl

pick_compiler() {
  for c in afl-clang-fast++ afl-g++-fast afl-clang++ afl-g++; do
    if command -v "$c" >/dev/null 2>&1; then echo "$c"; return; fi
  done
  echo "afl++ is not installed (scripts/deps.sh installs it)" >&2
  exit 1
}

do_build() {
  local cxx cc
  cxx=$(pick_compiler)
  cc=${cxx%++}
  [ "$cc" = afl-g ] && cc=afl-gcc
  [ "$cc" = afl-g-fast ] && cc=afl-gcc-fast
  AFL_USE_ASAN=1 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
  AFL_USE_ASAN=1 cmake --build "$build" -j"${JOBS:-4}" --target tarn tarnsched tarnsim
}

# Small inputs make afl++ fast: the short execution programs and test
# sources for tarn, the scheduler's programs and short runtime files for the
# other two.
seeds() {
  local tool=$1 dir=$2
  mkdir -p "$dir"
  if [ "$tool" = tarn ]; then
    find "$root/tests/exec" "$root/tests/sched/c" "$root/examples" -name '*.c' -size -3k \
      -exec cp {} "$dir/" \;
  else
    cp "$root"/tests/sched/programs/*.s "$dir/"
    find "$root/runtime" -name '*.s' -size -6k -exec cp {} "$dir/" \;
  fi
}

# The command afl++ runs; $2 is a scratch file for the output (never a
# device: a failed run removes its output file).
command_of() {
  case $1 in
    tarn) echo "$build/src/tarn -quiet -O=2 -I$root/include -I$root/tests/exec -o=$2 @@" ;;
    tarnsched) echo "$build/src/scheduler/tarnsched -quiet @@ $2" ;;
    tarnsim) echo "$build/tarnsim/tarnsim -steps=100000 -runtime=$root/runtime @@" ;;
    *) echo "unknown tool $1" >&2; exit 2 ;;
  esac
}

do_run() {
  local tool=$1 minutes=$2 cores=${3:-1} out=${4:-$root/build/afl-out/$1}
  local seeddir
  [ -x "$build/src/tarn" ] || do_build
  seeddir=$out.seeds
  rm -rf "$seeddir"
  seeds "$tool" "$seeddir"
  mkdir -p "$out"
  export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
  export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
  local secs=$((minutes * 60)) pids=()
  # shellcheck disable=SC2086
  timeout $((secs + 30)) afl-fuzz -V "$secs" -t 5000 -m none -i "$seeddir" -o "$out" -M main \
    -- $(command_of "$tool" "$out/main.out.s") > "$out/main.log" 2>&1 &
  pids+=($!)
  for i in $(seq 2 "$cores"); do
    # shellcheck disable=SC2086
    timeout $((secs + 30)) afl-fuzz -V "$secs" -t 5000 -m none -i "$seeddir" -o "$out" -S "s$i" \
      -- $(command_of "$tool" "$out/s$i.out.s") > "$out/s$i.log" 2>&1 &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  summary "$out"
}

summary() {
  local out=$1 execs=0 crashes=0 hangs=0 f
  for f in "$out"/*/fuzzer_stats; do
    [ -f "$f" ] || continue
    execs=$((execs + $(sed -n 's/^execs_done *: *//p' "$f")))
    crashes=$((crashes + $(sed -n 's/^saved_crashes *: *//p' "$f")))
    hangs=$((hangs + $(sed -n 's/^saved_hangs *: *//p' "$f")))
  done
  echo "$out: executions $execs, saved crashes $crashes, saved hangs $hangs"
}

do_replay() {
  local tool=$1 out=$2 other=$3 cmd f
  build=$(cd "$other" && pwd)
  cmd=$(command_of "$tool" "$(mktemp)")
  export ASAN_OPTIONS=detect_leaks=1
  for f in "$out"/*/crashes/id:* "$out"/*/hangs/id:*; do
    [ -f "$f" ] || continue
    echo "== $f"
    # shellcheck disable=SC2086
    timeout 20 ${cmd//@@/$f} 2>&1 | grep -E 'SUMMARY|runtime error|internal error' | head -3 || true
  done
}

case ${1:-} in
  build) do_build ;;
  run) shift; do_run "$@" ;;
  replay) shift; do_replay "$@" ;;
  summary) summary "$2" ;;
  *) sed -n '2,18p' "$0"; exit 2 ;;
esac
