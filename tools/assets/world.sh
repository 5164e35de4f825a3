#!/usr/bin/env bash
# Draws the play-field sprites into $1: pillar, pillar_top, the three faces,
# the background sky, the title logo and the PERFECT! banner.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
t="$WORK/world"
mkdir -p "$t"

# Pillar: near-white greys so that the pillar colour multiplies cleanly; it is
# stretched twentyfold in height, so only horizontal detail survives.
band() { printf '%s\n' \( -size "${1}x128" -define gradient:direction=east "gradient:$2-$3" \); }
mapfile -t bands < <(
    band 3 '#767C92' '#7E8499'
    band 7 '#E0E3EB' '#F8F9FC'
    band 11 '#FFFFFF' '#FFFFFF'
    band 68 '#F6F7FA' '#D8DBE4'
    band 32 '#D0D4DE' '#B0B5C5'
    band 3 '#A2A8B9' '#A2A8B9'
    band 4 '#767C92' '#767C92'
)
save "$out/pillar.png" "${bands[@]}" +append

# Pillar top: a rounded cap lit from above, drawn over the pillar's top face.
mask 128 24 "$t/top.png" "roundrectangle 1,1 126,22 9,9"
paint 128 24 "$t/top.png" "$t/topfill.png" gradient:'#FFFFFF'-'#D3D7E1' \
    -fill 'rgba(255,255,255,0.9)' -draw "roundrectangle 10,4 118,7 2,2" \
    -fill 'rgba(120,126,146,0.35)' -draw "rectangle 0,18 128,22"
stack "$out/pillar_top.png" "$t/topfill.png" \
    \( -size 128x24 xc:none -fill none -stroke '#767C92' -strokewidth 2 -draw "roundrectangle 1,1 126,22 9,9" \)

# Faces: eyes and mouth only, 64x64, sized to sit inside the bottle's width.
eye() { # eye CX CY PUPIL_DX PUPIL_DY
    printf '%s\n' -fill white -stroke "$C_OUTLINE" -strokewidth 2.5 -draw "ellipse $1,$2 8,9.5 0,360" \
        -stroke none -fill "$C_OUTLINE" -draw "circle $(($1 + $3)),$(($2 + $4)) $(($1 + $3 + 5)),$(($2 + $4))" \
        -fill white -draw "circle $(($1 + $3 + 2)),$(($2 + $4 - 2)) $(($1 + $3 + 4)),$(($2 + $4 - 2))"
}
blush() { printf '%s\n' -stroke none -fill 'rgba(255,95,162,0.45)' -draw "ellipse 14,$1 5,3 0,360" -draw "ellipse 50,$1 5,3 0,360"; }

mapfile -t normal < <(eye 22 26 1 1 && eye 42 26 1 1 && blush 37)
save "$out/face_normal.png" -size 64x64 xc:none "${normal[@]}" \
    -stroke none -fill "$C_OUTLINE" -draw "$(stroke_q 25 40 32 47 39 40 3.5)"

mapfile -t happy < <(blush 36)
save "$out/face_happy.png" -size 64x64 xc:none "${happy[@]}" \
    -stroke none -fill "$C_OUTLINE" -draw "$(stroke_q 15 29 22 15 29 29 4)" -draw "$(stroke_q 35 29 42 15 49 29 4)" \
    -stroke "$C_OUTLINE" -strokewidth 2.5 -draw "stroke-linejoin round path 'M 21,36 L 43,36 Q 43,52 32,52 Q 21,52 21,36 Z'" \
    -stroke none -fill '#FF6F91' -draw "ellipse 32,48 6.5,3.5 0,360" \
    -fill white -draw "roundrectangle 24,37 40,40 1,1"

mapfile -t sad < <(eye 22 28 0 2 && eye 42 28 0 2)
save "$out/face_sad.png" -size 64x64 xc:none "${sad[@]}" \
    -stroke none -fill "$C_OUTLINE" -draw "$(stroke_line 15 14 27 10 3)" -draw "$(stroke_line 37 10 49 14 3)" \
    -draw "$(stroke_q 25 47 32 40 39 47 3.5)" \
    -stroke "$C_OUTLINE" -strokewidth 1.5 -fill '#8FD8FF' \
    -draw "path 'M 53,30 C 56,35 57,37 57,39 A 4,4 0 0 1 49,39 C 49,37 50,35 53,30 Z'"

# Background: indigo sky falling into purple-pink, soft bokeh and faint stars.
tints=('255,255,255' '255,95,162' '46,196,182' '255,210,63')
sizes=(1 1 1.5 2)
bokeh=()
for _ in $(seq 26); do
    rnd x 0 720 && rnd y 150 1280 && rnd r 18 90 && rnd a 4 11 && rnd k 0 3
    c=${tints[k]}
    bokeh+=(-fill "rgba($c,0.$(printf '%02d' "$a"))" -draw "circle $x,$y $((x + r)),$y")
done
stars=()
for _ in $(seq 110); do
    rnd x 0 720 && rnd y 0 900 && rnd a 25 90 && rnd k 0 3
    r=${sizes[k]}
    stars+=(-fill "rgba(255,255,255,0.$(printf '%02d' "$a"))" -draw "ellipse $x,$y $r,$r 0,360")
done
sparkles=()
for _ in $(seq 9); do
    rnd x 30 690 && rnd y 30 800 && rnd s 6 11
    sparkles+=(-draw "polygon $x,$((y - s)) $((x + 2)),$((y - 2)) $((x + s)),$y $((x + 2)),$((y + 2)) $x,$((y + s)) $((x - 2)),$((y + 2)) $((x - s)),$y $((x - 2)),$((y - 2))")
done
save "$out/background.png" \
    \( -size 720x700 gradient:'#12143F'-'#3A2B8E' \) \( -size 720x580 gradient:'#3A2B8E'-'#B9508F' \) -append \
    \( -size 720x1280 xc:none "${bokeh[@]}" -blur 0x7 \) -compose over -composite \
    \( -size 720x1280 xc:none "${stars[@]}" -fill 'rgba(255,255,255,0.8)' "${sparkles[@]}" -blur 0x0.6 \) -composite \
    \( -size 720x1280 radial-gradient:'rgba(0,0,0,0)'-'rgba(10,8,40,0.35)' \) -composite

# Title: two words in warm and cool gradients, white rim, dark outline, shadow.
word_mask() { # word_mask TEXT X OUT
    "$IM" -size 600x200 xc:black -font "$FONT_FILE" -pointsize 104 -fill white \
        -annotate "+$2+140" "$1" -colorspace Gray -alpha off "$3"
}
wp=$("$IM" -font "$FONT_FILE" -pointsize 104 label:PILLAR -format %w info:)
wh=$("$IM" -font "$FONT_FILE" -pointsize 104 label:HOP -format %w info:)
x0=$(((600 - wp - wh - 22) / 2))
word_mask PILLAR "$x0" "$t/w1.png"
word_mask HOP $((x0 + wp + 22)) "$t/w2.png"
"$IM" "$t/w1.png" "$t/w2.png" -compose lighten -composite "$t/title.png"
grow "$t/title.png" 4 "$t/rim.png"
grow "$t/title.png" 10 "$t/line.png"
shadow 600 200 "$t/line.png" 0 8 3 0.5 "$t/tshadow.png"
paint 600 200 "$t/line.png" "$t/tline.png" "xc:$C_OUTLINE"
paint 600 200 "$t/rim.png" "$t/trim.png" xc:white
gloss=(-fill 'rgba(255,255,255,0.35)' -draw "rectangle 0,0 600,100")
paint 600 200 "$t/w1.png" "$t/t1.png" gradient:"$C_YELLOW"-'#FF7A1F' "${gloss[@]}"
paint 600 200 "$t/w2.png" "$t/t2.png" gradient:'#7CF2E4'-'#1E9FD0' "${gloss[@]}"
stack "$out/title.png" "$t/tshadow.png" "$t/tline.png" "$t/trim.png" "$t/t1.png" "$t/t2.png" \
    \( -size 600x200 xc:none -fill white \
    -draw "polygon 560,22 564,36 578,40 564,44 560,58 556,44 542,40 556,36" \
    -draw "polygon 36,150 39,160 49,163 39,166 36,176 33,166 23,163 33,160" \)

# PERFECT! banner: a pink ribbon with folded tails and outlined white lettering.
mask 480 140 "$t/ribbon.png" "roundrectangle 60,20 420,100 16,16" \
    "polygon 8,44 84,44 84,122 8,122 30,83" "polygon 472,44 396,44 396,122 472,122 450,83"
shadow 480 140 "$t/ribbon.png" 0 6 3 0.4 "$t/rshadow.png"
mask 480 140 "$t/band.png" "roundrectangle 60,20 420,100 16,16"
paint 480 140 "$t/band.png" "$t/bandfill.png" gradient:'#FF8CC4'-'#E8368A' \
    -fill 'rgba(255,255,255,0.35)' -draw "roundrectangle 72,26 408,44 8,8"
text_mask 480 120 62 "PERFECT!" "$t/ptext.png" 2
outlined 480 120 "$t/ptext.png" "$t/ptext_o.png" 5 4 gradient:'#FFFFFF'-'#FFE68A'
stack "$out/perfect_banner.png" "$t/rshadow.png" \
    \( -size 480x140 xc:none -stroke "$C_OUTLINE" -strokewidth 4 -fill '#C92E74' \
    -draw "stroke-linejoin round polygon 8,44 84,44 84,122 8,122 30,83" \
    -draw "stroke-linejoin round polygon 472,44 396,44 396,122 472,122 450,83" \
    -fill '#7E1A4D' -draw "polygon 60,100 84,100 84,122" -draw "polygon 420,100 396,100 396,122" \) \
    "$t/bandfill.png" \
    \( -size 480x140 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 4 -draw "roundrectangle 60,20 420,100 16,16" \) \
    "$t/ptext_o.png" \
    \( -size 480x140 xc:none -fill "$C_YELLOW" -stroke "$C_OUTLINE" -strokewidth 2 \
    -draw "polygon 40,8 44,18 54,22 44,26 40,36 36,26 26,22 36,18" \
    -draw "polygon 446,110 449,118 457,121 449,124 446,132 443,124 435,121 443,118" \)
