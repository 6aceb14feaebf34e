#!/bin/sh
# Long differential run: run_csmith.py over COUNT seeds in each of four
# configurations, csmith programs with and without long long and bit-fields,
# each built by tarn at -O=0 and with every optimizer flag. Seeds run in
# parallel; each configuration keeps its failures in its own folder under
# OUT and prints its summary line (agree, agree-big-endian, mismatch, ...).
# CI runs only the short fixed slice of tests/csmith/CMakeLists.txt; this
# is the run to start by hand. Exit status 1 when any configuration had a
# seed that neither agreed nor was skipped.
#
#   tests/csmith/long_run.sh [BUILD-DIR] [FIRST-SEED] [COUNT] [JOBS] [OUT]
#   tests/csmith/long_run.sh build/plain 1 500 6 /tmp/csmith-long
#
# Defaults: build/plain, seed 1, 500 seeds per configuration (2,000 programs
# in all), 6 jobs, csmith-long/ in the current folder. Needs what
# run_csmith.py needs (scripts/deps.sh installs it).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/plain}
first=${2:-1}
count=${3:-500}
jobs=${4:-6}
out=${5:-csmith-long}
# The full optimizer flag set, as the execution tests use it.
full=8191
mkdir -p "$out"
status=0
for config in "all:" "no-ll-bf:--no-longlong --no-math64 --no-bitfields"; do
    name=${config%%:*}
    extra=""
    for o in ${config#*:}; do extra="$extra --csmith-option=$o"; done
    for level in 0 "$full"; do
        tag="$name.O$level"
        # shellcheck disable=SC2086
        python3 "$root/tests/csmith/run_csmith.py" \
            --tarn="$build/src/tarn" --tarnsim="$build/tarnsim/tarnsim" \
            --runtime="$root/runtime" --runtime="$build/runtime/libc" \
            --tarn-option=-O=$level $extra \
            --first-seed="$first" --count="$count" --jobs="$jobs" \
            --keep="$out/$tag" > "$out/$tag.log" 2>&1 || status=1
        echo "$tag: $(tail -n 1 "$out/$tag.log")"
    done
done
exit $status
