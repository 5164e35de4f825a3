#!/usr/bin/env bash
# Palette and drawing helpers shared by the asset scripts. Sourced, never run.
#
# Every shape is built the same way: a greyscale mask (white = inside) is drawn
# once, then reused to clip a fill, to grow an outline and to cast a shadow.
# Working from masks keeps outlines even around any shape, text included.

# One palette for the whole game: deep indigo night, warm orange and yellow
# accents, teal and pink highlights, dark indigo outlines.
export C_NAVY='#151843' C_INDIGO='#2C2C82' C_PURPLE='#6B3FA8' C_PINK='#FF5FA2'
export C_ORANGE='#FF9A2E' C_YELLOW='#FFD23F' C_TEAL='#2EC4B6' C_BLUE='#3FA9F5'
export C_GREEN='#5BD75B' C_RED='#FF5266' C_OUTLINE='#241A4A' C_WHITE='#FFFFFF'

# The real ImageMagick binaries, even when a wrapper named convert comes first on PATH.
IM=convert
[ -x /usr/bin/convert ] && IM=/usr/bin/convert
MONTAGE=montage
[ -x /usr/bin/montage ] && MONTAGE=/usr/bin/montage
export IM MONTAGE

# The font is a Debian package; the same file is shipped as assets/fonts/game.ttf.
export FONT_FILE=/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf

# Fixed seed so that a rerun draws the same scatter of stars, bubbles and bokeh.
RANDOM=20240611

# save OUT ARGS...: runs convert on ARGS and writes OUT as 8-bit RGBA without
# timestamps, so that regenerating unchanged art leaves git with nothing to commit.
save() {
    local out=$1
    shift
    "$IM" "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out"
}

# mask W H OUT DRAW...: white shapes on black; each DRAW is one MVG string.
mask() {
    local w=$1 h=$2 out=$3
    shift 3
    local draws=()
    local d
    for d in "$@"; do draws+=(-draw "$d"); done
    "$IM" -size "${w}x$h" xc:black -fill white -stroke none "${draws[@]}" \
        -colorspace Gray -alpha off -strip "$out"
}

# clip IMG MASK OUT: keeps IMG only inside MASK (alphas multiply).
clip() {
    save "$3" "$1" \( "$2" -alpha copy \) -compose DstIn -composite
}

# paint W H MASK OUT FILL...: a fill (any image ImageMagick can read) clipped to MASK.
paint() {
    local w=$1 h=$2 m=$3 out=$4
    shift 4
    save "$out" -size "${w}x$h" "$@" -alpha set \( "$m" -alpha copy \) -compose DstIn -composite
}

# grow MASK PX OUT: the mask widened by PX pixels, for outlines and glows.
grow() {
    "$IM" "$1" -morphology Dilate "Disk:$2" -strip "$3"
}

# shadow W H MASK DX DY BLUR OPACITY OUT: a soft black shadow of MASK, offset.
shadow() {
    local w=$1 h=$2 m=$3 dx=$4 dy=$5 blur=$6 op=$7 out=$8
    save "$out" -size "${w}x$h" xc:black \
        \( -size "${w}x$h" xc:black "$m" -geometry "$(printf '%+d%+d' "$dx" "$dy")" -composite \
        -blur "0x$blur" -evaluate multiply "$op" \) \
        -alpha off -compose CopyOpacity -composite
}

# glow W H MASK COLOR BLUR OPACITY OUT: a soft coloured halo around MASK.
glow() {
    local w=$1 h=$2 m=$3 c=$4 blur=$5 op=$6 out=$7
    save "$out" -size "${w}x$h" "xc:$c" \
        \( "$m" -blur "0x$blur" -evaluate multiply "$op" \) \
        -alpha off -compose CopyOpacity -composite
}

# stack OUT LAYER...: layers painted bottom to top on a transparent canvas.
stack() {
    local out=$1
    shift
    save "$out" -background none "$@" -flatten
}

# outlined W H MASK OUT OUTLINE_PX SHADOW_DY FILL...: the standard look of a
# glyph or a label: a soft drop shadow, a dark outline, then the fill.
outlined() {
    local w=$1 h=$2 m=$3 out=$4 px=$5 sdy=$6
    shift 6
    local t
    t=$(mktemp -d "$WORK/outl.XXXX")
    grow "$m" "$px" "$t/ring.png"
    shadow "$w" "$h" "$t/ring.png" 0 "$sdy" 2.5 0.45 "$t/shadow.png"
    paint "$w" "$h" "$t/ring.png" "$t/line.png" "xc:$C_OUTLINE"
    paint "$w" "$h" "$m" "$t/fill.png" "$@"
    stack "$out" "$t/shadow.png" "$t/line.png" "$t/fill.png"
    rm -rf "$t"
}

# text_mask W H SIZE TEXT OUT [KERNING]: centred text in the game font as a mask.
text_mask() {
    local w=$1 h=$2 size=$3 text=$4 out=$5 kern=${6:-0}
    "$IM" -size "${w}x$h" xc:black -font "$FONT_FILE" -pointsize "$size" -kerning "$kern" \
        -fill white -gravity center -annotate +0+0 "$text" -colorspace Gray -alpha off -strip "$out"
}

# Open strokes (smiles, arcs, arrows) are stamped as rows of overlapping discs:
# this ImageMagick closes open stroked paths and polylines with an extra chord,
# and discs give round caps for free. Each prints one MVG string of circles,
# drawn in the current fill colour.
# stroke_q X0 Y0 CX CY X1 Y1 WIDTH: a quadratic curve from X0,Y0 to X1,Y1.
stroke_q() {
    awk -v x0="$1" -v y0="$2" -v cx="$3" -v cy="$4" -v x1="$5" -v y1="$6" -v w="$7" 'BEGIN {
        r = w / 2; n = 80
        for (i = 0; i <= n; i++) {
            t = i / n; u = 1 - t
            x = u * u * x0 + 2 * u * t * cx + t * t * x1
            y = u * u * y0 + 2 * u * t * cy + t * t * y1
            printf "circle %.2f,%.2f %.2f,%.2f ", x, y, x + r, y
        }
    }'
}

# stroke_arc CX CY R FROM_DEG TO_DEG WIDTH: a circular arc (0 degrees = east, clockwise).
stroke_arc() {
    awk -v cx="$1" -v cy="$2" -v R="$3" -v a0="$4" -v a1="$5" -v w="$6" 'BEGIN {
        r = w / 2; n = int((a1 - a0) * R / 40) + 8
        for (i = 0; i <= n; i++) {
            a = (a0 + (a1 - a0) * i / n) * 3.14159265 / 180
            x = cx + R * cos(a); y = cy + R * sin(a)
            printf "circle %.2f,%.2f %.2f,%.2f ", x, y, x + r, y
        }
    }'
}

# stroke_line X0 Y0 X1 Y1 WIDTH: a straight stroke with round caps.
stroke_line() {
    stroke_q "$1" "$2" "$(((${1} + ${3}) / 2))" "$(((${2} + ${4}) / 2))" "$3" "$4" "$5"
}

# rnd VAR LO HI: sets VAR to a whole number from LO to HI. It assigns instead
# of printing because a $(...) subshell would not advance the seeded sequence.
rnd() { printf -v "$1" '%d' $(($2 + RANDOM % ($3 - $2 + 1))); }

# optimise FILE...: lossless recompression that keeps the RGBA colour type.
optimise() {
    if command -v optipng >/dev/null; then
        optipng -quiet -o2 -nc -nb -strip all "$@"
    fi
}
