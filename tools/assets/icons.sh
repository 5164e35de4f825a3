#!/usr/bin/env bash
# Draws the 96x96 icons into $1. Each glyph is a white (or coloured) shape with
# a dark outline and a small drop shadow, so it reads on any button colour.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
t="$WORK/icons"
mkdir -p "$t"
S=96
WHITE_FILL=(gradient:'#FFFFFF'-'#E3E7F5')
GOLD_FILL=(gradient:'#FFE877'-'#F5A21F')

# icon NAME DRAW...: a white glyph from the given mask shapes.
icon() {
    local name=$1
    shift
    mask $S $S "$t/$name.png" "$@"
    outlined $S $S "$t/$name.png" "$out/icon_$name.png" 4 3 "${WHITE_FILL[@]}"
}

# arrowhead CX CY R DEG SIZE: a triangle at the end of a clockwise arc.
arrowhead() {
    awk -v cx="$1" -v cy="$2" -v R="$3" -v d="$4" -v s="$5" 'BEGIN {
        a = d * 3.14159265 / 180; px = cx + R * cos(a); py = cy + R * sin(a)
        tx = -sin(a); ty = cos(a); nx = cos(a); ny = sin(a)
        printf "polygon %.1f,%.1f %.1f,%.1f %.1f,%.1f", px + tx * s, py + ty * s,
            px + nx * s - tx * 2, py + ny * s - ty * 2, px - nx * s - tx * 2, py - ny * s - ty * 2
    }'
}

# slashed NAME DRAW...: a glyph with a gap cut for a red strike across it.
slashed() {
    local name=$1
    shift
    mask $S $S "$t/$name.png" "$@"
    outlined $S $S "$t/$name.png" "$t/${name}_glyph.png" 4 3 "${WHITE_FILL[@]}"
    mask $S $S "$t/${name}_strike.png" "$(stroke_line 18 18 78 78 10)"
    outlined $S $S "$t/${name}_strike.png" "$t/${name}_strike_o.png" 3 2 gradient:'#FF8A8A'-"$C_RED"
    stack "$out/icon_$name.png" "$t/${name}_glyph.png" "$t/${name}_strike_o.png"
}

play="stroke white stroke-width 12 stroke-linejoin round polygon 36,26 36,70 72,48"
icon play "$play"
icon resume "$play"
icon pause "roundrectangle 27,22 42,74 6,6" "roundrectangle 54,22 69,74 6,6"
icon restart "$(stroke_arc 48 50 25 -40 230 12)" "$(arrowhead 48 50 25 230 15)"
icon home "stroke white stroke-width 8 stroke-linejoin round polygon 48,16 14,46 82,46" \
    "roundrectangle 24,42 72,80 5,5" "rectangle 62,20 70,38" "fill black roundrectangle 41,58 55,82 4,4"

note=("circle 33,68 33,58" "circle 65,60 65,50" "rectangle 37,26 43,68" "rectangle 69,18 75,60"
    "polygon 37,22 75,14 75,26 37,34")
icon music_on "${note[@]}"
cut="fill black $(stroke_line 18 18 78 78 20)"
slashed music_off "${note[@]}" "$cut"

speaker="stroke white stroke-width 4 stroke-linejoin round polygon 16,38 30,38 48,20 48,76 30,58 16,58"
icon sfx_on "$speaker" "$(stroke_arc 48 48 16 -50 50 7)" "$(stroke_arc 48 48 30 -50 50 7)"
mask $S $S "$t/sfx_off.png" "$speaker"
outlined $S $S "$t/sfx_off.png" "$t/sfx_off_glyph.png" 4 3 "${WHITE_FILL[@]}"
mask $S $S "$t/sfx_x.png" "$(stroke_line 58 36 80 60 8)" "$(stroke_line 80 36 58 60 8)"
outlined $S $S "$t/sfx_x.png" "$t/sfx_x_o.png" 3 2 gradient:'#FF8A8A'-"$C_RED"
stack "$out/icon_sfx_off.png" "$t/sfx_off_glyph.png" "$t/sfx_x_o.png"

icon store "roundrectangle 18,34 78,82 9,9" "$(stroke_arc 48 36 15 180 360 7)" \
    "fill black $(stroke_q 36 52 48 64 60 52 5)"
num() { printf "fill black font '%s' font-size %d text %d,%d '%s'" "$FONT_FILE" "$1" "$2" "$3" "$4"; }
icon leaderboard "roundrectangle 12,50 36,84 4,4" "roundrectangle 36,36 60,84 4,4" "roundrectangle 60,58 84,84 4,4" \
    "stroke white stroke-width 3 stroke-linejoin round polygon 34,30 35,10 42,19 48,7 54,19 61,10 62,30" \
    "$(num 20 42 63 1)" "$(num 16 19 74 2)" "$(num 16 67 78 3)"
# The fastest-shot board's time: a stopwatch face with its hands.
icon clock "circle 48,52 48,20" "roundrectangle 40,8 56,18 3,3" \
    "fill black circle 48,52 48,28" "stroke white stroke-width 6 stroke-linecap round line 48,52 48,34" \
    "stroke white stroke-width 6 stroke-linecap round line 48,52 61,58"
icon close "$(stroke_line 28 28 68 68 15)" "$(stroke_line 68 28 28 68 15)"
icon share "circle 66,24 66,13" "circle 28,48 28,37" "circle 66,72 66,61" \
    "$(stroke_line 28 48 66 24 7)" "$(stroke_line 28 48 66 72 7)"

# Watch-an-advert: a screen with a bright play mark.
icon video_base "roundrectangle 10,18 86,70 11,11" "rectangle 41,68 55,80" "roundrectangle 28,76 68,84 4,4" \
    "fill black polygon 39,30 39,58 62,44"
stack "$out/icon_video.png" "$out/icon_video_base.png" \
    \( -size ${S}x$S xc:none -fill "$C_ORANGE" -draw "polygon 41,33 41,55 59,44" \)
rm "$out/icon_video_base.png"

# Coloured icons: a gradient body plus embossed details clipped inside it.
star_points() { # star_points CX CY R_OUT R_IN
    awk -v cx="$1" -v cy="$2" -v R="$3" -v r="$4" 'BEGIN {
        printf "polygon"
        for (i = 0; i < 10; i++) {
            a = (-90 + i * 36) * 3.14159265 / 180; q = (i % 2) ? r : R
            printf " %.1f,%.1f", cx + q * cos(a), cy + q * sin(a)
        }
    }'
}

mask $S $S "$t/coin.png" "circle 48,48 48,10"
outlined $S $S "$t/coin.png" "$t/coin_o.png" 4 3 "${GOLD_FILL[@]}"
stack "$out/icon_coin.png" "$t/coin_o.png" \
    \( -size ${S}x$S xc:none -fill none -stroke '#D9830F' -strokewidth 3 -draw "circle 48,48 48,19" \
    -stroke '#C97410' -strokewidth 2 -fill '#FFF1A8' -draw "stroke-linejoin round $(star_points 48 49 17 7.5)" \
    -stroke none -fill 'rgba(255,255,255,0.55)' -draw "ellipse 34,28 9,5 0,360" \)

mask $S $S "$t/trophy.png" "path 'M 24,14 L 72,14 L 70,40 Q 66,58 48,60 Q 30,58 26,40 Z'" \
    "$(stroke_arc 26 30 12 90 270 7)" "$(stroke_arc 70 30 12 -90 90 7)" \
    "rectangle 42,58 54,72" "roundrectangle 28,70 68,84 5,5"
outlined $S $S "$t/trophy.png" "$t/trophy_o.png" 4 3 "${GOLD_FILL[@]}"
stack "$out/icon_trophy.png" "$t/trophy_o.png" \
    \( -size ${S}x$S xc:none -fill '#FFF1A8' -stroke '#C97410' -strokewidth 1.5 -draw "$(star_points 48 34 11 5)" \
    -stroke none -fill 'rgba(255,255,255,0.5)' -draw "roundrectangle 31,18 36,42 2,2" \
    -fill '#D9830F' -draw "rectangle 32,74 64,76" \)

mask $S $S "$t/star.png" "stroke white stroke-width 7 stroke-linejoin round $(star_points 48 50 38 17)"
outlined $S $S "$t/star.png" "$t/star_o.png" 4 3 gradient:'#FFF07A'-'#FFAE1A'
stack "$out/icon_star.png" "$t/star_o.png" \
    \( -size ${S}x$S xc:none -fill 'rgba(255,255,255,0.55)' -draw "$(star_points 44 44 12 5.5)" \)

mask $S $S "$t/lock.png" "$(stroke_arc 48 42 17 180 360 10)" "$(stroke_line 31 42 31 50 10)" "$(stroke_line 65 42 65 50 10)" \
    "roundrectangle 20,46 76,84 9,9" "fill black circle 48,60 48,54" "fill black polygon 44,62 52,62 54,74 42,74"
outlined $S $S "$t/lock.png" "$out/icon_lock.png" 4 3 "${GOLD_FILL[@]}"

mask $S $S "$t/check.png" "$(stroke_line 22 50 40 68 15)" "$(stroke_line 40 68 74 30 15)"
outlined $S $S "$t/check.png" "$out/icon_check.png" 4 3 gradient:'#9CF58A'-'#34B84A'

shield="path 'M 48,10 L 80,21 L 80,45 Q 80,73 48,87 Q 16,73 16,45 L 16,21 Z'"
mask $S $S "$t/shield.png" "$shield"
outlined $S $S "$t/shield.png" "$t/shield_o.png" 4 3 gradient:'#7FD4FF'-'#2E6FE0'
mask $S $S "$t/shield_check.png" "$(stroke_line 33 48 44 59 9)" "$(stroke_line 44 59 64 36 9)"
paint $S $S "$t/shield_check.png" "$t/shield_check_f.png" xc:white
stack "$out/icon_privacy.png" "$t/shield_o.png" \
    \( -size ${S}x$S xc:none -fill 'rgba(255,255,255,0.3)' -draw "path 'M 48,16 L 74,25 L 74,40 L 48,40 Z'" \) \
    "$t/shield_check_f.png"

# Spinner: three quarters of a ring whose opacity rises towards its head.
fan=()
for i in $(seq 0 35); do
    fan+=(-fill "gray($((i * 100 / 35))%)" -draw "$(awk -v i="$i" 'BEGIN {
        pi = 3.14159265; a0 = (i * 7.5) * pi / 180; a1 = ((i + 1) * 7.5 + 0.5) * pi / 180
        printf "polygon 48,48 %.1f,%.1f %.1f,%.1f", 48 + 70 * cos(a0), 48 + 70 * sin(a0), 48 + 70 * cos(a1), 48 + 70 * sin(a1)
    }')")
done
mask $S $S "$t/spin_ring.png" "$(stroke_arc 48 48 32 0 270 13)"
"$IM" -size ${S}x$S xc:black "${fan[@]}" "$t/spin_ring.png" -compose multiply -composite \
    -colorspace Gray "$t/spin.png"
shadow $S $S "$t/spin.png" 0 2 2 0.4 "$t/spin_shadow.png"
paint $S $S "$t/spin.png" "$t/spin_fill.png" xc:white
stack "$out/icon_spinner.png" "$t/spin_shadow.png" "$t/spin_fill.png"
