#!/usr/bin/env bash
# Runs clang-tidy with the repo's .clang-tidy over every .cpp under src (or the folders given), prints
# each finding once (a header's finding shows up in every file that includes it) and a count per
# check, and exits non-zero when there is any. Uses the compile database of build/clang, else
# build/test or build/release; configures the clang preset when none exists.
set -euo pipefail
cd "$(dirname "$0")/.."
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "lint: clang-tidy-14 not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
database=""
for dir in build/clang build/test build/release; do
    if [ -f "$dir/compile_commands.json" ]; then
        database=$dir
        break
    fi
done
if [ -z "$database" ]; then
    cmake --preset clang >/dev/null
    database=build/clang
fi

folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(src)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# clang-tidy answers non-zero only for errors; findings are read from its output instead.
find "${folders[@]}" -type f -name '*.cpp' -print0 | sort -z |
    xargs -0 -n 4 -P "${LINT_JOBS:-$(nproc)}" "$tidy" -p "$database" --quiet >"$log" 2>/dev/null || true

findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log" | sed "s|^$PWD/||" | sort -u || true)
if [ -z "$findings" ]; then
    echo "lint: no findings (database $database)"
    exit 0
fi
echo "$findings"
echo
echo "lint: $(echo "$findings" | wc -l) findings (database $database):"
echo "$findings" | sed -E 's/.*\[([^]]+)\]$/\1/' | sort | uniq -c | sort -rn
exit 1
