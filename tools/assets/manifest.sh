#!/usr/bin/env bash
# Writes $1/manifest.json: for every PNG in the sprite folder $1 its file,
# pixels per world unit, pivot (x from the left, y from the bottom, 0 to 1)
# and 9-slice border in pixels (left, top, right, bottom; zeros = not sliced).
set -euo pipefail
dir=$1

# World sprites are sized by their game-world size: a bottle is 0.4 x 0.8
# units, a face 0.4 units, a pillar 1 unit wide. Everything else is UI at 100.
ppu_of() {
    case $1 in
    Cube*) echo 200 ;;
    face_*) echo 160 ;;
    pillar | pillar_top) echo 128 ;;
    *) echo 100 ;;
    esac
}

# Pillars hang from the middle of their top edge, so that scaling a pillar
# grows it downwards from its landing surface; the cap lines up with it.
pivot_of() {
    case $1 in
    pillar | pillar_top) echo "0.5, 1.0" ;;
    *) echo "0.5, 0.5" ;;
    esac
}

border_of() {
    case $1 in
    panel) echo "40, 40, 40, 40" ;;
    panel_header) echo "24, 24, 24, 24" ;;
    button_*) echo "28, 28, 28, 28" ;;
    *) echo "0, 0, 0, 0" ;;
    esac
}

files=()
while IFS= read -r f; do files+=("$f"); done < <(cd "$dir" && LC_ALL=C ls -1 -- *.png)
{
    echo "{"
    last=$((${#files[@]} - 1))
    for i in "${!files[@]}"; do
        name=${files[i]%.png}
        sep=","
        [ "$i" -eq "$last" ] && sep=""
        printf '  "%s": {"file": "%s", "ppu": %s, "pivot": [%s], "border": [%s]}%s\n' \
            "$name" "${files[i]}" "$(ppu_of "$name")" "$(pivot_of "$name")" "$(border_of "$name")" "$sep"
    done
    echo "}"
} >"$dir/manifest.json"
