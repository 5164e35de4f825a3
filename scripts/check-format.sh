#!/usr/bin/env bash
# Checks that every C++ file in src, tests and bench is formatted by the repo's .clang-format; prints the
# files that are not and exits non-zero. Fix them with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
# Each clang-format release formats a little differently; 14 is the one the tree is formatted with.
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "check-format: clang-format-14 not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
unformatted=()
while IFS= read -r -d '' file; do
    "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(find src tests bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-format: not formatted by $("$format" --version | head -n 1):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format: every file is formatted"
