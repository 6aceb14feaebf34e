#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
need=()
# csmith, libcsmith-dev and gcc-multilib serve the differential test against the host compiler;
# clang with the MIPS binutils, C library and libgcc, run under qemu-user, gives it its
# big-endian reference build (Debian's cross gcc conflicts with gcc-multilib, so clang
# compiles for that target); afl++ serves the coverage-guided fuzzing of tests/fuzz/afl.sh.
for p in g++ cmake ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev \
         csmith libcsmith-dev gcc-multilib clang binutils-mips-linux-gnu libc6-dev-mips-cross \
         libgcc-12-dev-mips-cross qemu-user afl++; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${need[@]}"
fi
