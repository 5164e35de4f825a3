#!/usr/bin/env bash
# Renders the three looping promotion clips promo_1..3.mp4 (320x180, 5 s,
# 25 fps, no audio) into $1. Frames are drawn with ImageMagick and encoded
# with ffmpeg. Every motion repeats exactly over the clip's length, so the
# tile's looping player shows no jump at the seam.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
W=320 H=180 FPS=25 SECONDS_LONG=5
FRAMES=$((FPS * SECONDS_LONG))

codec=(-c:v mpeg4 -q:v 5)
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
if grep -q libx264 <<<"$encoders"; then
    codec=(-c:v libx264 -preset veryslow -crf 24 -profile:v main -tune animation)
fi

# title_overlay TEXT OUT: the game's name, outlined, across the top of the clip.
title_overlay() {
    text_mask $W 48 30 "$1" "$2.mask.png" 1
    outlined $W 48 "$2.mask.png" "$2" 3 3 gradient:'#FFFFFF'-'#FFE68A'
}

# render N TITLE BACKGROUND GLOW AWK: draws frame MVG with the AWK program
# (given I, the frame number, FPS and PERIOD; the shared helpers set T), puts it over BACKGROUND (glow
# "yes" adds a blurred copy under the shapes) and encodes promo_N.mp4.
render() {
    local n=$1 title=$2 bg=$3 glowing=$4 prog=$5
    local t="$WORK/clip$n"
    mkdir -p "$t"
    title_overlay "$title" "$t/title.png"
    local i
    for ((i = 0; i < FRAMES; i++)); do
        local mvg
        mvg=$(awk -v I="$i" -v FPS="$FPS" -v PERIOD="$SECONDS_LONG" "$prog")
        local layer=(\( -size "${W}x$H" xc:none -draw "$mvg" \))
        if [ "$glowing" = yes ]; then
            layer=(\( -size "${W}x$H" xc:none -draw "$mvg" \( +clone -blur 0x5 \) +swap
                -compose over -composite \( +clone -blur 0x2 \) -compose screen -composite \))
        fi
        "$IM" "$bg" "${layer[@]}" -compose over -composite "$t/title.png" -geometry +0+4 -composite \
            -alpha off "$(printf '%s/f%03d.png' "$t" "$i")"
    done
    ffmpeg -hide_banner -loglevel error -y -framerate "$FPS" -i "$t/f%03d.png" "${codec[@]}" \
        -pix_fmt yuv420p -an -map_metadata -1 -fflags +bitexact -flags:v +bitexact -movflags +faststart \
        "$out/promo_$n.mp4"
}

# Shared awk helpers: positive modulo, and the palette's outline colour.
AWK_LIB='
function wrap(v, m) { v = v - m * int(v / m); return v < 0 ? v + m : v }
BEGIN { PI = 3.14159265; OUTLINE = "'"$C_OUTLINE"'"; T = I / FPS }
'

# 1. Sky Stack: drifting clouds, a tower and a block swinging on its rope.
"$IM" -size ${W}x$H gradient:'#A8E6FF'-'#3F8FE8' -fill '#5BD75B' -stroke "$C_OUTLINE" -strokewidth 3 \
    -draw "ellipse 160,200 240,40 0,360" "$WORK/sky.png"
render 1 "SKY STACK" "$WORK/sky.png" no "$AWK_LIB"'
function block(x, y, w, c) {
    printf "fill %s stroke %s stroke-width 2.5 roundrectangle %.1f,%.1f %.1f,%.1f 4,4\n", c, OUTLINE, x - w / 2, y, x + w / 2, y + 18
    printf "stroke none fill rgba(255,255,255,0.45) roundrectangle %.1f,%.1f %.1f,%.1f 2,2\n", x - w / 2 + 4, y + 3, x + w / 2 - 4, y + 6
}
BEGIN {
    for (k = 0; k < 3; k++) {
        cx = wrap(40 + k * 150 + 88 * T, 440) - 60; cy = 62 + k * 22 - (k == 1) * 30
        printf "stroke none fill rgba(255,255,255,0.9) circle %.1f,%.1f %.1f,%.1f\n", cx, cy, cx + 16, cy
        printf "circle %.1f,%.1f %.1f,%.1f\n", cx + 18, cy + 4, cx + 30, cy + 4
        printf "roundrectangle %.1f,%.1f %.1f,%.1f 8,8\n", cx - 14, cy + 2, cx + 40, cy + 16
    }
    split("#FF9A2E #FF5FA2 #FFD23F #2EC4B6 #3FA9F5", col, " ")
    for (k = 0; k < 4; k++) block(160 + ((k * 7) % 5 - 2) * 4, 148 - k * 18, 74 - k * 4, col[k + 1])
    sx = 160 + 70 * sin(2 * PI * T / (PERIOD / 2))
    printf "stroke %s stroke-width 2 line 160,30 %.1f,62\n", OUTLINE, sx
    block(sx, 62, 56, "#FF5266")
}' &
pids=($!)

# 2. Neon Dash: a glowing ball hops over spikes on a scrolling neon floor.
"$IM" -size ${W}x$H gradient:'#2A0F6E'-'#0C0630' "$WORK/neon.png"
render 2 "NEON DASH" "$WORK/neon.png" yes "$AWK_LIB"'
function height(t,   k, d, best, tau) {
    best = 1e9
    for (k = 0; k < 4; k++) { d = wrap(k * 160 + 240 - 128 * t, 640) - 80; if (d > 320) d -= 640; if (d * d < best * best) best = d }
    tau = best / 128
    return (tau * tau < 0.1225) ? 62 * (1 - tau * tau / 0.1225) : 0
}
BEGIN {
    printf "stroke rgba(124,246,255,0.7) stroke-width 2 line 0,140 320,140\n"
    for (k = 0; k < 8; k++) { x = wrap(k * 40 - 128 * T, 320); printf "line %.1f,140 %.1f,180\n", x, 160 + (x - 160) * 2.2 }
    printf "stroke-width 1.5 line 0,154 320,154 line 0,170 320,170\n"
    for (k = 0; k < 6; k++) {
        x = wrap(k * 57 - 256 * T, 320); y = 52 + (k * 23) % 70
        c = (k % 2) ? "#FF5FA2" : "#2EC4B6"
        printf "stroke %s stroke-width 3 line %.1f,%d %.1f,%d line %.1f,%d %.1f,%d\n", c, x, y, x + 36, y, x - 320, y, x - 284, y
    }
    for (k = 0; k < 4; k++) {
        x = wrap(k * 160 + 240 - 128 * T, 640)
        if (x < 340) printf "stroke #FF5FA2 stroke-width 3 fill rgba(255,95,162,0.35) polygon %.1f,140 %.1f,116 %.1f,140\n", x - 12, x, x + 12
    }
    for (j = 5; j >= 0; j--) {
        y = 128 - height(T - j * 0.03)
        printf "stroke none fill rgba(124,246,255,%.2f) circle %.1f,%.1f %.1f,%.1f\n", 0.9 - j * 0.15, 80 - j * 6, y, 80 - j * 6 + 11 - j, y
    }
    y = 128 - height(T)
    printf "fill white circle 80,%.1f 80,%.1f\n", y, y + 5
}' &
pids+=($!)

# 3. Bubble Bay: bubbles rise and two fish swim over a sandy floor.
"$IM" -size ${W}x$H gradient:'#7CF3E6'-'#1A7FBF' -fill '#FFD98A' -stroke "$C_OUTLINE" -strokewidth 3 \
    -draw "path 'M -4,160 Q 80,140 160,156 T 324,150 L 324,184 L -4,184 Z'" "$WORK/sea.png"
render 3 "BUBBLE BAY" "$WORK/sea.png" no "$AWK_LIB"'
function fish(x, y, dir, c) {
    printf "fill %s stroke %s stroke-width 2.5 stroke-linejoin round polygon %.1f,%.1f %.1f,%.1f %.1f,%.1f\n", c, OUTLINE, x - dir * 24, y, x - dir * 36, y - 11, x - dir * 36, y + 11
    printf "ellipse %.1f,%.1f 22,14 0,360\n", x, y
    printf "stroke none fill white circle %.1f,%.1f %.1f,%.1f\n", x + dir * 10, y - 3, x + dir * 10, y + 2
    printf "fill %s circle %.1f,%.1f %.1f,%.1f\n", OUTLINE, x + dir * 11, y - 3, x + dir * 11, y
}
BEGIN {
    printf "stroke none fill rgba(255,255,255,0.2) path %c", 39
    printf "M 0,0 L 0,14"
    for (x = 0; x <= 320; x += 8) printf " L %d,%.1f", x, 14 + 5 * sin(2 * PI * (x / 160 - T / PERIOD))
    printf " L 320,0 Z%c\n", 39
    for (k = 0; k < 14; k++) {
        r = 3 + (k * 5) % 8; speed = 220 * (1 + k % 3) / PERIOD
        y = 200 - wrap(k * 37 + speed * T, 220); x = 12 + (k * 47) % 300 + 6 * sin(2 * PI * (T / PERIOD * 2 + k / 7))
        printf "fill rgba(255,255,255,0.25) stroke white stroke-width 1.5 circle %.1f,%.1f %.1f,%.1f\n", x, y, x + r, y
        printf "stroke none fill white circle %.1f,%.1f %.1f,%.1f\n", x - r / 3, y - r / 3, x - r / 3 + 1.2, y - r / 3
    }
    fish(wrap(60 + 80 * T, 400) - 40, 92 + 8 * sin(2 * PI * T / (PERIOD / 2)), 1, "#FF9A2E")
    fish(360 - wrap(150 + 80 * T, 400), 124 + 6 * sin(2 * PI * T / PERIOD), -1, "#FF5FA2")
}' &
pids+=($!)

# The clips render side by side; wait for each so that a failure stops the run.
for p in "${pids[@]}"; do wait "$p"; done
