#!/usr/bin/env bash
# Installs what is missing, checks formatting, then builds and runs every test twice: with GCC under
# ASan/UBSan (the test preset) and with clang at -O3 (the clang preset). Both treat warnings as errors.
# Last, each fuzz target of the clang build runs for a short fixed time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh

cmake --preset test
cmake --build --preset test
ctest --preset test

cmake --preset clang
cmake --build --preset clang
ctest --preset clang
scripts/fuzz.sh
