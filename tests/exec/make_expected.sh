#!/bin/sh
# Regenerates NAME.out for the execution programs from the host compiler in
# 32-bit mode (gcc -m32: char signed, long and pointers 32 bits, as on the
# target). Each program is built twice, without optimization under the
# undefined-behaviour sanitizer and with -O2; both runs must print the same
# text and end with the status its "// status:" line names (default 0), so
# an expected output never rests on undefined behaviour or on one
# optimization level. Needs Debian's gcc-multilib.
#
#   tests/exec/make_expected.sh            # every program here
#   tests/exec/make_expected.sh shifts.c   # only these
#   tests/exec/make_expected.sh tests/corpus/*.c   # programs elsewhere
set -u
here=$(cd "$(dirname "$0")" && pwd)
cc=${CC:-gcc}
flags="-m32 -std=gnu99 -Wall -Wextra -Wno-unused-function -Wno-old-style-definition -Wno-dangling-else -Wno-empty-body -Wno-type-limits -Wno-sign-compare -Wno-overflow -Wno-implicit-fallthrough -Wno-format-truncation -Wno-stringop-truncation -Wno-missing-braces"
# Debian's multilib has no 32-bit <asm/...> headers (errno.h needs them);
# the x86_64 ones serve both word sizes.
if ! echo '#include <errno.h>' | $cc -m32 -E -o /dev/null - 2>/dev/null; then
    flags="$flags -idirafter /usr/include/$(uname -m)-linux-gnu"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Names given from elsewhere stay valid after the cd below.
for src in "$@"; do
    case $src in /*) ;; *) [ -f "$src" ] && src=$(pwd)/$src ;; esac
    set -- "$@" "$src"
    shift
done
cd "$here" || exit 1
[ $# -gt 0 ] || set -- *.c
bad=0
for src in "$@"; do
    name=${src%.c}
    want=$(sed -n 's|^[[:space:]]*//[[:space:]]*status:[[:space:]]*\([0-9]*\).*|\1|p' "$src")
    want=${want:-0}
    ok=1
    for mode in "-O0 -fsanitize=undefined -fno-sanitize-recover=all" "-O2"; do
        # shellcheck disable=SC2086
        if ! $cc $flags $mode -o "$work/prog" "$src" 2> "$work/cc.err"; then
            echo "$src: host compile failed ($mode)"; cat "$work/cc.err"; ok=0; break
        fi
        [ -s "$work/cc.err" ] && { echo "$src: warnings ($mode)"; cat "$work/cc.err"; }
        timeout 10 "$work/prog" > "$work/out.$$" 2> "$work/run.err"
        status=$?
        if [ "$status" != "$want" ] || [ -s "$work/run.err" ]; then
            echo "$src: exit status $status, expected $want ($mode)"
            cat "$work/run.err"; grep FAIL "$work/out.$$"; ok=0; break
        fi
        if [ -f "$work/first" ] && ! cmp -s "$work/first" "$work/out.$$"; then
            echo "$src: output differs between optimization levels"; ok=0; break
        fi
        mv "$work/out.$$" "$work/first"
    done
    if [ $ok = 1 ]; then
        cp "$work/first" "$name.out"
    else
        bad=1
    fi
    rm -f "$work/first"
done
exit $bad
