#!/usr/bin/env bash
# Installs what is missing, checks formatting, then builds and runs every test twice: with GCC under
# ASan/UBSan (the test preset) and with clang at -O3 (the clang preset). Both treat warnings as errors.
# Each ctest run has a throwaway PostgreSQL cluster and two pillarhop-servers of its build beside it
# (scripts/with-test-server.sh), and the tests that need them fail rather than skip without them.
# Last, each fuzz target of the clang build runs for a short fixed time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh

cmake --preset test
cmake --build --preset test
PILLARHOP_REQUIRE_TEST_SERVER=1 scripts/with-test-server.sh --build build/test ctest --preset test

cmake --preset clang
cmake --build --preset clang
PILLARHOP_REQUIRE_TEST_SERVER=1 scripts/with-test-server.sh --build build/clang ctest --preset clang
scripts/fuzz.sh
