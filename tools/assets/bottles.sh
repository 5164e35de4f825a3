#!/usr/bin/env bash
# Draws the twelve bottle skins Cube01..Cube12 (80x160) into $1.
# The game multiplies the body by the colour of the last pillar, so bodies stay
# in light, saturated tones; caps and labels keep their shapes under any tint.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
w=80 h=160 cx=40 bottom=156

# Silhouettes: cap width and height, neck width, neck end, shoulder end,
# body width, bottom corner radius, waist (inward, negative bulges out).
shape_params() {
    case $1 in
    soda) set -- 24 12 18 40 66 62 14 5 ;;
    milk) set -- 34 12 30 26 46 70 12 0 ;;
    juice) set -- 26 14 22 34 58 66 16 0 ;;
    flask) set -- 22 18 16 62 100 74 34 0 ;;
    slim) set -- 18 18 14 48 82 56 18 0 ;;
    jar) set -- 52 14 46 26 38 70 16 -2 ;;
    perfume) set -- 30 28 14 42 54 68 10 0 ;;
    can) set -- 46 8 48 14 26 62 8 0 ;;
    sport) set -- 30 20 26 36 50 62 18 6 ;;
    water) set -- 24 12 22 36 60 64 14 0 ;;
    *) echo "unknown bottle shape $1" >&2 && return 1 ;;
    esac
    capW=$1 capH=$2 nw=$3 sh0=$4 sh1=$5 bw=$6 r=$7 wi=$8
    capTop=3
    neckTop=$((capTop + capH - 2))
}

# The outline of neck, shoulders and body as one closed path.
body_path() {
    local L=$((cx - bw / 2)) R=$((cx + bw / 2)) nl=$((cx - nw / 2)) nr=$((cx + nw / 2))
    local k=$(((sh1 - sh0) / 2)) b=$((bottom - r))
    local t1=$((sh1 + (b - sh1) / 3)) t2=$((sh1 + 2 * (b - sh1) / 3)) wl=$((wi * 4 / 3))
    printf "M %d,%d L %d,%d C %d,%d %d,%d %d,%d C %d,%d %d,%d %d,%d Q %d,%d %d,%d L %d,%d Q %d,%d %d,%d C %d,%d %d,%d %d,%d C %d,%d %d,%d %d,%d L %d,%d Z" \
        "$nl" "$neckTop" "$nl" "$sh0" "$nl" $((sh0 + k)) "$L" $((sh1 - k)) "$L" "$sh1" \
        $((L + wl)) "$t1" $((L + wl)) "$t2" "$L" "$b" "$L" "$bottom" $((L + r)) "$bottom" \
        $((R - r)) "$bottom" "$R" "$bottom" "$R" "$b" \
        $((R - wl)) "$t2" $((R - wl)) "$t1" "$R" "$sh1" "$R" $((sh1 - k)) "$nr" $((sh0 + k)) "$nr" "$sh0" \
        "$nr" "$neckTop"
}

# MVG for the decoration inside the label band from y0 to y1.
pattern() {
    local kind=$1 col=$2 y0=$3 y1=$4
    local m=$(((y0 + y1) / 2)) x
    case $kind in
    stripes)
        for x in -20 -4 12 28 44 60 76; do
            printf 'fill %s polygon %d,%d %d,%d %d,%d %d,%d\n' "$col" "$x" "$y1" $((x + 8)) "$y1" \
                $((x + 8 + y1 - y0)) "$y0" $((x + y1 - y0)) "$y0"
        done
        ;;
    dots)
        for x in 14 30 46 62; do
            printf 'fill %s circle %d,%d %d,%d\n' "$col" "$x" $((m - 5)) $((x + 4)) $((m - 5))
            printf 'fill %s circle %d,%d %d,%d\n' "$col" $((x - 8)) $((m + 6)) $((x - 5)) $((m + 6))
        done
        ;;
    wave)
        printf "fill none stroke %s stroke-width 5 stroke-linecap round path 'M 6,%d Q 16,%d 26,%d T 46,%d T 66,%d T 86,%d'\n" \
            "$col" "$m" $((m - 9)) "$m" "$m" "$m" "$m"
        ;;
    star)
        printf 'fill %s stroke none polygon 40,%d 44,%d 53,%d 46,%d 49,%d 40,%d 31,%d 34,%d 27,%d 36,%d\n' "$col" \
            $((m - 12)) $((m - 4)) $((m - 4)) $((m + 2)) $((m + 11)) $((m + 6)) $((m + 11)) $((m + 2)) $((m - 4)) $((m - 4))
        ;;
    heart)
        printf "fill %s path 'M 40,%d C 30,%d 26,%d 33,%d C 37,%d 40,%d 40,%d C 40,%d 43,%d 47,%d C 54,%d 50,%d 40,%d Z'\n" \
            "$col" $((m + 10)) $((m + 2)) $((m - 8)) $((m - 9)) $((m - 10)) $((m - 6)) $((m - 4)) \
            $((m - 6)) $((m - 10)) $((m - 9)) $((m - 8)) $((m + 2)) $((m + 10))
        ;;
    leaf)
        printf "fill %s path 'M 28,%d Q 30,%d 52,%d Q 50,%d 28,%d Z'\n" "$col" $((m + 8)) $((m - 12)) $((m - 10)) $((m + 10)) $((m + 8))
        printf "fill none stroke %s stroke-width 2 path 'M 30,%d Q 40,%d 50,%d'\n" "$C_WHITE" $((m + 6)) "$m" $((m - 8))
        ;;
    drop)
        printf "fill %s path 'M 40,%d C 46,%d 50,%d 50,%d A 10,10 0 0 1 30,%d C 30,%d 34,%d 40,%d Z'\n" \
            "$col" $((m - 13)) $((m - 5)) $((m - 1)) $((m + 3)) $((m + 3)) $((m - 1)) $((m - 5)) $((m - 13))
        ;;
    bolt)
        printf 'fill %s stroke %s stroke-width 2 polygon 44,%d 30,%d 39,%d 35,%d 50,%d 41,%d\n' "$col" "$C_OUTLINE" \
            $((m - 14)) $((m + 2)) $((m + 2)) $((m + 14)) $((m - 3)) $((m - 3))
        ;;
    hex)
        for x in 22 40 58; do
            printf 'fill none stroke %s stroke-width 2.5 polygon %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d\n' "$col" \
                $((x - 7)) "$m" $((x - 3)) $((m - 7)) $((x + 3)) $((m - 7)) $((x + 7)) "$m" $((x + 3)) $((m + 7)) $((x - 3)) $((m + 7))
        done
        ;;
    *) echo "unknown label pattern $kind" >&2 && return 1 ;;
    esac
}

# bottle NAME SHAPE BODY_LIGHT BODY_DARK LABEL LABEL_EDGE PATTERN PATTERN_COLOUR CAP_LIGHT CAP_DARK
bottle() {
    local name=$1 shape=$2 bl=$3 bd=$4 lab=$5 labEdge=$6 pat=$7 patCol=$8 cl=$9 cd=${10}
    local t="$WORK/bottle_$name"
    mkdir -p "$t"
    shape_params "$shape"
    local path
    path=$(body_path)
    mask $w $h "$t/body.png" "path '$path'"

    # The label sits low so that the face drawn on the bottle's middle stays readable.
    local ly0=$((sh1 + (bottom - sh1) * 45 / 100)) ly1=$((sh1 + (bottom - sh1) * 80 / 100))
    local L=$((cx - bw / 2)) R=$((cx + bw / 2))
    local decor=()
    while IFS= read -r line; do decor+=(-draw "$line"); done < <(pattern "$pat" "$patCol" "$ly0" "$ly1")
    local ribs=()
    if [ "$shape" = water ]; then
        local y
        for y in $((sh1 + 6)) $((sh1 + 14)) $((ly1 + 8)) $((ly1 + 16)); do
            ribs+=(-draw "fill rgba(255,255,255,0.35) roundrectangle $((L + 4)),$y $((R - 4)),$((y + 3)) 2,2")
        done
    fi
    # Body: lit from the left, a label band with edges, then glass highlights.
    save "$t/fill.png" -size ${w}x$h -define gradient:direction=east "gradient:$bl-$bd" \
        \( -size ${w}x$h gradient:'rgba(255,255,255,0.18)'-'rgba(0,0,0,0.10)' \) -compose over -composite \
        -compose over "${ribs[@]}" \
        -fill "$lab" -draw "rectangle 0,$ly0 $w,$ly1" \
        -fill "$labEdge" -draw "rectangle 0,$ly0 $w,$((ly0 + 3))" -draw "rectangle 0,$((ly1 - 3)) $w,$ly1" \
        "${decor[@]}" \
        -fill 'rgba(255,255,255,0.55)' -draw "roundrectangle $((L + 7)),$((sh1 + 4)) $((L + 13)),$((bottom - r)) 3,3" \
        -fill 'rgba(255,255,255,0.8)' -draw "circle $((L + 10)),$((sh1 - 2)) $((L + 13)),$((sh1 - 2))" \
        -fill 'rgba(255,255,255,0.25)' -draw "roundrectangle $((R - 9)),$((sh1 + 10)) $((R - 6)),$((bottom - r - 4)) 2,2" \
        -fill 'rgba(255,255,255,0.45)' -draw "roundrectangle $((cx - nw / 2 + 3)),$((neckTop + 4)) $((cx - nw / 2 + 6)),$((sh0 + 2)) 2,2"
    clip "$t/fill.png" "$t/body.png" "$t/glass.png"
    shadow $w $h "$t/body.png" 0 2 1.5 0.35 "$t/shadow.png"

    # Cap with a collar under it, ridged, outlined like the body.
    local c0=$((cx - capW / 2)) c1=$((cx + capW / 2)) cb=$((capTop + capH))
    mask $w $h "$t/cap.png" "roundrectangle $c0,$capTop $c1,$cb 5,5"
    local ridges=()
    local x
    for ((x = c0 + 5; x < c1 - 3; x += 5)); do
        ridges+=(-draw "fill rgba(0,0,0,0.18) rectangle $x,$((capTop + 4)) $((x + 1)),$((cb - 3))")
    done
    paint $w $h "$t/cap.png" "$t/capfill.png" "gradient:$cl-$cd" \
        -fill 'rgba(255,255,255,0.55)' -draw "roundrectangle $((c0 + 3)),$((capTop + 2)) $((c1 - 3)),$((capTop + 4)) 1,1" \
        "${ridges[@]}"
    local collar=$((nw / 2 + 3))
    stack "$out/$name.png" "$t/shadow.png" "$t/glass.png" \
        \( -size ${w}x$h xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 3 -draw "path '$path'" \) \
        \( -size ${w}x$h xc:none -fill "$cd" -stroke "$C_OUTLINE" -strokewidth 2.5 \
        -draw "roundrectangle $((cx - collar)),$((cb - 2)) $((cx + collar)),$((cb + 4)) 2,2" \) \
        "$t/capfill.png" \
        \( -size ${w}x$h xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 2.5 \
        -draw "roundrectangle $c0,$capTop $c1,$cb 5,5" \)
    # The game multiplies the bottle by the colour of the pillar it stands on; soft, light colours keep
    # that tint clean instead of muddying it, while the shapes and labels still tell the bottles apart.
    convert "$out/$name.png" -modulate 125,50 "$out/$name.png"
}

bottle Cube01 soda '#FF8C8C' '#E8505E' '#FFFFFF' '#FFD0D8' wave '#FF5266' '#FF6B7A' '#B8283E'
bottle Cube02 milk '#FFFFFF' '#D5DEF2' '#8FD0FF' '#3F8FE0' dots '#FFFFFF' '#5AAFFA' '#2A6FC0'
bottle Cube03 juice '#FFC266' '#F5862E' '#FFF5C8' '#F5C54B' leaf '#4CC763' '#78DD6B' '#2E9E4A'
bottle Cube04 flask '#E0A2FF' '#A257E6' '#FFE8FF' '#FF8FD0' star '#FFC83D' '#F2C48A' '#B07B45'
bottle Cube05 water '#B4EBFF' '#62BDF2' '#FFFFFF' '#BFE8FF' drop '#3FA9F5' '#5A96F0' '#23509E'
bottle Cube06 soda '#FFEE80' '#F7C233' '#FF9CC2' '#E0558A' stripes '#FFFFFF' '#FF7FB4' '#C23B76'
bottle Cube07 milk '#9EF5D2' '#3CCB9E' '#FFFFFF' '#B9F3DF' leaf '#2EB38A' '#34C9A9' '#0F7A66'
bottle Cube08 sport '#FFA8D8' '#F263AE' '#FFFFFF' '#FFD3EA' dots '#FF5FA2' '#A57BF0' '#5A32A8'
bottle Cube09 slim '#FF9A6B' '#EC5A34' '#FFE47A' '#F5B431' heart '#FF5266' '#FFFFFF' '#BFC6D6'
bottle Cube10 jar '#FFD877' '#F2A93A' '#FFF6D8' '#F2C46A' hex '#E08A22' '#D98A4A' '#8A4E1F'
bottle Cube11 perfume '#D2C6FF' '#937FF2' '#FFFFFF' '#E7E0FF' heart '#FF7FB4' '#FFE58A' '#D9A21F'
bottle Cube12 can '#C6F76E' '#7FCE2E' '#FFFFFF' '#E6F9C8' bolt '#FFD23F' '#EEF1F6' '#9AA3B5'
