#!/usr/bin/env bash
# Draws the interface pieces into $1: panels, buttons, the round button base,
# the countdown ring, the rays, the store cells and the default avatar.
# Panels and buttons are 9-sliced by the game: their corners must fit inside the
# borders written to the manifest (panel 40, header 24, buttons 28).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
t="$WORK/ui"
mkdir -p "$t"

# Panel: white card, dark outline, soft shadow kept inside the 128x128 bounds.
shape="roundrectangle 5,4 122,115 26,26"
mask 128 128 "$t/panel.png" "$shape"
shadow 128 128 "$t/panel.png" 0 5 2.5 0.35 "$t/panel_shadow.png"
paint 128 128 "$t/panel.png" "$t/panel_fill.png" gradient:'#FFFFFF'-'#ECEFFA'
stack "$out/panel.png" "$t/panel_shadow.png" "$t/panel_fill.png" \
    \( -size 128x128 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 4 -draw "$shape" \)

# Header strip: the pink accent of the PERFECT! ribbon, glossy top, darker lip.
shape="roundrectangle 3,3 124,58 18,18"
mask 128 64 "$t/header.png" "$shape"
shadow 128 64 "$t/header.png" 0 3 1.5 0.35 "$t/header_shadow.png"
paint 128 64 "$t/header.png" "$t/header_fill.png" gradient:'#FF8CC4'-'#E8388A' \
    -fill '#B82A6C' -draw "rectangle 0,50 128,64" \
    -fill 'rgba(255,255,255,0.38)' -draw "roundrectangle 12,8 115,22 7,7"
stack "$out/panel_header.png" "$t/header_shadow.png" "$t/header_fill.png" \
    \( -size 128x64 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 3.5 -draw "$shape" \)

# Pill buttons: a lit face over a darker lip, then gloss and outline. The
# face ends in a straight line inside the bottom border, so the 8 stretched
# middle rows hold only straight edges and the button grows cleanly in height.
button() { # button NAME LIGHT MID LIP
    local full="roundrectangle 3,3 124,60 24,24"
    mask 128 64 "$t/btn.png" "$full"
    mask 128 64 "$t/btncut.png" "rectangle 0,0 128,50"
    "$IM" "$t/btn.png" "$t/btncut.png" -compose multiply -composite "$t/btnface.png"
    paint 128 64 "$t/btn.png" "$t/btn_lip.png" "xc:$4"
    paint 128 64 "$t/btnface.png" "$t/btn_face.png" "gradient:$2-$3" \
        -fill 'rgba(255,255,255,0.4)' -draw "roundrectangle 16,8 111,19 6,6"
    stack "$out/button_$1.png" "$t/btn_lip.png" "$t/btn_face.png" \
        \( -size 128x64 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 3.5 -draw "$full" \)
}
button green '#8CEB78' '#3DBA4B' '#278A37'
button orange '#FFC65A' '#FF8A1F' '#CF5F10'
button blue '#78D6FF' '#2E8CEB' '#1D5DB5'
button red '#FF9090' '#F0455A' '#B0263C'
button grey '#EEF1F6' '#AEB6C6' '#7C8498'

# Round button base: a teal disc on a darker lip.
mask 128 128 "$t/round.png" "circle 64,62 64,4"
mask 128 128 "$t/roundface.png" "circle 64,57 64,4"
shadow 128 128 "$t/round.png" 0 4 2.5 0.35 "$t/round_shadow.png"
paint 128 128 "$t/round.png" "$t/round_lip.png" xc:'#14857F'
paint 128 128 "$t/roundface.png" "$t/round_face.png" gradient:'#6FF0DF'-'#1FAFA6' \
    -fill 'rgba(255,255,255,0.35)' -draw "ellipse 64,26 34,14 0,360"
stack "$out/round_button.png" "$t/round_shadow.png" "$t/round_lip.png" "$t/round_face.png" \
    \( -size 128x128 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 4 -draw "circle 64,62 64,4" \)

# Countdown ring: plain white with soft edges; the game fills it radially.
mask 256 256 "$t/ring.png" "circle 128,128 128,10" "fill black circle 128,128 128,38"
"$IM" "$t/ring.png" -blur 0x1.4 "$t/ring_soft.png"
paint 256 256 "$t/ring_soft.png" "$out/ring.png" xc:white

# Rays: alternating translucent wedges that fade towards the rim.
wedges=()
for i in $(seq 0 2 31); do
    wedges+=(-draw "$(awk -v i="$i" 'BEGIN {
        pi = 3.14159265; a0 = i * pi / 16; a1 = (i + 1) * pi / 16
        printf "polygon 256,256 %.1f,%.1f %.1f,%.1f", 256 + 400 * cos(a0), 256 + 400 * sin(a0), 256 + 400 * cos(a1), 256 + 400 * sin(a1)
    }')")
done
"$IM" -size 512x512 xc:black -fill white "${wedges[@]}" \
    \( -size 512x512 -define gradient:extent=Minimum radial-gradient:white-black -level 0%,85% \) \
    -compose multiply -composite -evaluate multiply 0.55 -colorspace Gray "$t/rays.png"
paint 512 512 "$t/rays.png" "$out/rays.png" xc:white

# Store cells: a rounded card with a display slot; the selected one glows.
card="roundrectangle 10,8 149,186 22,22"
slot="roundrectangle 20,18 139,146 14,14"
mask 160 200 "$t/card.png" "$card"
shadow 160 200 "$t/card.png" 0 5 2.5 0.35 "$t/card_shadow.png"
mask 160 200 "$t/slot.png" "$slot"
paint 160 200 "$t/card.png" "$t/card_base.png" gradient:'#FFFFFF'-'#DCE2F5'
paint 160 200 "$t/slot.png" "$t/slot_fill.png" gradient:'#F7F8FF'-'#E2E7F8'
stack "$t/card_fill.png" "$t/card_base.png" "$t/slot_fill.png" \
    \( -size 160x200 xc:none -fill none -stroke '#CCD3EB' -strokewidth 2 -draw "$slot" \)
cardline=(\( -size 160x200 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 4 -draw "$card" \))
stack "$out/cell.png" "$t/card_shadow.png" "$t/card_fill.png" "${cardline[@]}"
grow "$t/card.png" 8 "$t/card_glow.png"
glow 160 200 "$t/card_glow.png" "$C_YELLOW" 2 1 "$t/card_halo.png"
stack "$out/cell_selected.png" "$t/card_halo.png" "$t/card_fill.png" "${cardline[@]}" \
    \( -size 160x200 xc:none -fill none -stroke "$C_ORANGE" -strokewidth 5 -draw "roundrectangle 15,13 144,181 18,18" \)

# Default avatar: a friendly silhouette on a round teal-blue badge.
mask 128 128 "$t/avatar.png" "circle 64,64 64,6"
mask 128 128 "$t/person.png" "circle 64,50 64,28" "ellipse 64,118 40,34 0,360"
"$IM" "$t/person.png" "$t/avatar.png" -compose multiply -composite "$t/person_in.png"
paint 128 128 "$t/avatar.png" "$t/avatar_bg.png" gradient:'#7CE7F0'-'#3E7FE8' \
    -fill 'rgba(255,255,255,0.25)' -draw "ellipse 64,30 40,16 0,360"
paint 128 128 "$t/person_in.png" "$t/avatar_fg.png" gradient:'#FFFFFF'-'#DDE6FA'
stack "$out/avatar_default.png" "$t/avatar_bg.png" "$t/avatar_fg.png" \
    \( -size 128x128 xc:none -fill none -stroke "$C_OUTLINE" -strokewidth 4 -draw "circle 64,64 64,6" \)
