#!/usr/bin/env bash
# Draws the store icons of the three promoted games, promo_icon_1..3 (128x128
# rounded squares), into $1. The clips of the same games (clips.sh) reuse
# their colours so that tile, icon and video belong together.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
t="$WORK/promo"
mkdir -p "$t"

frame="roundrectangle 4,4 123,123 28,28"
mask 128 128 "$t/frame.png" "$frame"

# app_icon N ART...: ART (convert arguments building a 128x128 picture) clipped
# to the rounded square, with a top gloss and the game's dark outline.
app_icon() {
    local n=$1
    shift
    save "$t/art$n.png" "$@"
    clip "$t/art$n.png" "$t/frame.png" "$t/icon$n.png"
    stack "$out/promo_icon_$n.png" "$t/icon$n.png" \
        \( -size 128x128 xc:none -fill 'rgba(255,255,255,0.18)' -draw "roundrectangle 10,8 117,40 22,16" \) \
        \( -size 128x128 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 4 -draw "$frame" \)
}

block() { # block X Y W H FILL: an outlined block of the Sky Stack tower
    printf '%s\n' -fill "$5" -stroke "$C_OUTLINE" -strokewidth 3 -draw "roundrectangle $1,$2 $(($1 + $3)),$(($2 + $4)) 5,5" \
        -stroke none -fill 'rgba(255,255,255,0.45)' -draw "roundrectangle $(($1 + 4)),$(($2 + 3)) $(($1 + $3 - 4)),$(($2 + 6)) 2,2"
}
mapfile -t tower < <(
    block 30 96 68 22 "$C_ORANGE"
    block 36 74 58 22 "$C_PINK"
    block 26 52 62 22 "$C_YELLOW"
    block 40 30 54 22 "$C_TEAL"
)
app_icon 1 -size 128x128 gradient:'#9BE2FF'-'#3F8FE8' \
    -fill 'rgba(255,255,255,0.95)' -draw "circle 86,26 86,14" -draw "circle 100,30 100,20" -draw "circle 72,32 72,24" \
    -draw "roundrectangle 66,28 108,40 6,6" \
    -fill '#5BD75B' -stroke "$C_OUTLINE" -strokewidth 3 -draw "ellipse 64,132 90,20 0,360" \
    "${tower[@]}"

# Neon Dash: a glowing runner with speed streaks on a night floor.
save "$t/neon.png" -size 128x128 xc:none -fill none -strokewidth 5 \
    -stroke "$C_PINK" -draw "line 10,40 56,40" -draw "line 4,58 44,58" \
    -stroke "$C_TEAL" -draw "line 14,76 52,76" \
    -stroke '#7CF6FF' -strokewidth 6 -draw "polygon 64,30 98,58 64,86 72,58" \
    -stroke "$C_PINK" -draw "polygon 84,30 118,58 84,86 92,58"
app_icon 2 -size 128x128 gradient:'#3A1488'-'#12093A' \
    -stroke 'rgba(124,246,255,0.35)' -strokewidth 2 -draw "line 0,104 128,104" -draw "line 64,104 0,128" -draw "line 64,104 128,128" \
    -draw "line 64,104 64,128" -draw "line 0,116 128,116" \
    \( "$t/neon.png" -blur 0x4 \) -compose screen -composite \( "$t/neon.png" -blur 0x4 \) -composite \
    "$t/neon.png" -compose over -composite

# Bubble Bay: a little fish among bubbles over a sandy sea floor.
bubble() { printf '%s\n' -fill 'rgba(255,255,255,0.25)' -stroke white -strokewidth 2 -draw "circle $1,$2 $(($1 + $3)),$2" \
    -stroke none -fill white -draw "circle $(($1 - $3 / 3)),$(($2 - $3 / 3)) $(($1 - $3 / 3 + 2)),$(($2 - $3 / 3))"; }
mapfile -t bubbles < <(bubble 30 30 9 && bubble 98 22 6 && bubble 104 48 10 && bubble 22 66 5 && bubble 46 20 4)
app_icon 3 -size 128x128 gradient:'#6FF2E4'-'#1E8FC8' \
    -fill 'rgba(255,255,255,0.18)' -draw "path 'M 0,14 Q 32,4 64,14 T 128,14 L 128,0 L 0,0 Z'" \
    -fill '#FFD98A' -stroke "$C_OUTLINE" -strokewidth 3 -draw "path 'M -4,112 Q 40,96 72,108 T 132,104 L 132,132 L -4,132 Z'" \
    "${bubbles[@]}" \
    -fill "$C_ORANGE" -stroke "$C_OUTLINE" -strokewidth 3 \
    -draw "stroke-linejoin round polygon 30,72 14,58 14,88" -draw "ellipse 56,73 28,19 0,360" \
    -fill '#FFC65A' -draw "stroke-linejoin round polygon 48,56 62,44 66,58" \
    -stroke none -fill white -draw "circle 70,68 70,61" -fill "$C_OUTLINE" -draw "circle 72,68 72,64" \
    -fill 'rgba(255,255,255,0.5)' -draw "ellipse 50,64 12,4 0,360"
