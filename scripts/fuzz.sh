#!/usr/bin/env bash
# Runs each fuzz target of the clang build (tests/fuzz/<Name>Fuzz.cpp) for a fixed time, from its seed
# corpus in tests/fuzz/corpus/<name>. A crash, a sanitizer report, an input that takes over 10 s or
# 2 GB fails the run; the input that did it is left in build/clang/fuzz/. New inputs the fuzzer finds go
# to a scratch folder, so the committed corpus changes only by hand.
# Usage: scripts/fuzz.sh [SECONDS_EACH]   (default 20; PILLARHOP_FUZZ_SECONDS sets it too)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${PILLARHOP_FUZZ_SECONDS:-20}}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for source in tests/fuzz/*Fuzz.cpp; do
    target=$(basename "$source" .cpp)
    name=${target%Fuzz}
    name=${name,,}
    mkdir -p "$scratch/$name"
    echo "fuzz: $target for ${seconds} s"
    status=0
    build/clang/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix=build/clang/fuzz/"$target"- "$scratch/$name" tests/fuzz/corpus/"$name" \
        >"$scratch/$name.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$scratch/$name.log" >&2
        echo "fuzz: $target failed (status $status); the input is in build/clang/fuzz/" >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units' "$scratch/$name.log" || true
done
