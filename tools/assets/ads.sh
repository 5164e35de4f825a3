#!/usr/bin/env bash
# Makes the house adverts into $1/ads from the game's own art in $1 (promotion clips, store icons,
# bottle skins, buttons): for each advert an 8-second 360x640 portrait clip, H.264 with an AAC jingle,
# and its VAST 4.2 document beside it. The documents follow the IAB 4.2 schema's element order; their
# tracking addresses are relative, so they go nowhere while the game reads them from its files and to
# the serving host when the folder is put behind an ad server.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
assets=$1
out=$assets/ads
: "${WORK:?WORK must name a scratch folder}"
t="$WORK/ads"
mkdir -p "$t" "$out"
rm -f "$out"/*.xml "$out"/*.mp4
W=360 H=640 FPS=25 LENGTH=8 SKIP=5
SR=44100
# -D: no dither, -R: fixed noise seed, so that a rerun writes the same bytes.
SOX=(sox -D -R -V1)

codec=(-c:v mpeg4 -q:v 8)
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
if grep -q libx264 <<<"$encoders"; then
    codec=(-c:v libx264 -preset veryslow -crf 32 -profile:v main -tune animation -x264-params threads=1)
fi

freq() { awk -v m="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((m - 69) / 12) }'; }

# jingle OUT ROOT NOTE...: sixteen plucked quarter notes at 120 beats a minute (8 s; "r" rests) over a
# soft drone on ROOT, all MIDI note numbers.
jingle() {
    local name=$1 root=$2
    shift 2
    local files=() i=0 m f
    for m in "$@"; do
        f="$t/$name.note$i.wav"
        if [ "$m" = r ]; then
            "${SOX[@]}" -n -r $SR -c 1 -b 16 "$f" trim 0 0.5
        else
            "${SOX[@]}" -n -r $SR -c 1 -b 16 "$f" synth 0.5 pluck "$(freq "$m")" fade h 0.004 0.5 0.25 vol 0.7
        fi
        files+=("$f")
        i=$((i + 1))
    done
    "${SOX[@]}" "${files[@]}" "$t/$name.lead.wav"
    "${SOX[@]}" -n -r $SR -c 1 -b 16 "$t/$name.drone.wav" synth $LENGTH triangle "$(freq "$root")" \
        triangle "$(freq $((root + 7)))" remix - lowpass 900 tremolo 0.5 30 vol 0.35
    "${SOX[@]}" -m "$t/$name.lead.wav" "$t/$name.drone.wav" -b 16 "$t/$name.wav" reverb 25 50 50 \
        trim 0 $LENGTH gain -n -3 fade q 0.01 $LENGTH 0.6
}

# label W H SIZE TEXT OUT: outlined text in the game font, as the game's titles are drawn.
label() {
    text_mask "$1" "$2" "$3" "$4" "$5.mask.png" 1
    outlined "$1" "$2" "$5.mask.png" "$5" 3 3 gradient:'#FFFFFF'-'#FFE68A'
}

# card NAME TOP BOTTOM TITLE TAGLINE BADGE: the still part of an advert: a gradient, the title and
# tagline, a frame for the moving picture and BADGE (an icon) under it.
card() {
    local name=$1 top=$2 bottom=$3 title=$4 tagline=$5 badge=$6
    label $W 90 54 "$title" "$t/$name.title.png"
    text_mask $W 40 24 "$tagline" "$t/$name.tag.mask.png"
    paint $W 40 "$t/$name.tag.mask.png" "$t/$name.tag.png" "xc:$C_WHITE"
    save "$t/$name.badge.png" "$badge" -resize 104x104
    save "$t/$name.card.png" -size ${W}x$H gradient:"$top"-"$bottom" \
        -fill 'rgba(255,255,255,0.10)' -draw "circle 60,600 60,470" -draw "circle 320,90 320,10" \
        -fill "$C_OUTLINE" -stroke "$C_OUTLINE" -strokewidth 6 -draw "roundrectangle 6,192 353,398 14,14" \
        "$t/$name.title.png" -geometry +0+28 -composite \
        "$t/$name.tag.png" -geometry +0+124 -composite \
        "$t/$name.badge.png" -geometry +128+414 -composite
}

# button NAME TEXT: the call to action, a green game button with its label.
button() {
    label 250 72 34 "$2" "$t/$1.cta.label.png"
    save "$t/$1.cta.png" "$assets/sprites/button_green.png" -resize 250x72! "$t/$1.cta.label.png" \
        -geometry +0+2 -composite
}

# encode NAME MOVING: the card, MOVING (a clip, or a picture that scrolls) inside the frame and the
# call to action bobbing at the bottom, with the jingle; LENGTH seconds at FPS.
encode() {
    local name=$1 moving=$2 scroll=$3
    local input=(-stream_loop -1 -i "$moving") place="[1:v]scale=340:192:flags=bicubic,setsar=1[m]"
    if [ "$scroll" = yes ]; then
        input=(-loop 1 -framerate $FPS -i "$moving")
        place="[1:v]crop=340:192:mod(t*120\,iw/2):0,setsar=1[m]"
    fi
    ffmpeg -hide_banner -loglevel error -y -loop 1 -framerate $FPS -i "$t/$name.card.png" "${input[@]}" \
        -loop 1 -framerate $FPS -i "$t/$name.cta.png" -i "$t/$name.wav" \
        -filter_complex "$place;[0:v][m]overlay=10:197:eval=frame[a];[a][2:v]overlay=55:'540+5*sin(2*PI*t*1.5)':eval=frame,format=yuv420p[v]" \
        -map "[v]" -map 3:a -r $FPS "${codec[@]}" -pix_fmt yuv420p \
        -c:a aac -b:a 40k -ac 1 -ar $SR -t $LENGTH \
        -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -movflags +faststart \
        "$out/$name.mp4"
}

# vast FILE ID TITLE DESCRIPTION CLICK: the VAST 4.2 document of one advert, in the schema's order.
vast() {
    local file=$1 id=$2 title=$3 description=$4 click=$5
    local tracking="" event
    for event in start firstQuartile midpoint thirdQuartile complete skip closeLinear; do
        tracking+="
              <Tracking event=\"$event\"><![CDATA[track/$event?ad=$id]]></Tracking>"
    done
    cat >"$out/$file.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<VAST version="4.2" xmlns="http://www.iab.com/VAST">
  <Ad id="$id">
    <InLine>
      <AdSystem version="1">Pillar Hop house ads</AdSystem>
      <Error><![CDATA[track/error?ad=$id&code=[ERRORCODE]]]></Error>
      <Impression id="$id"><![CDATA[track/impression?ad=$id&cb=[CACHEBUSTING]]]></Impression>
      <AdServingId>house-$id</AdServingId>
      <AdTitle>$title</AdTitle>
      <Creatives>
        <Creative id="$id-video" adId="$id">
          <Linear skipoffset="$(printf '00:00:%02d' $SKIP)">
            <TrackingEvents>$tracking
            </TrackingEvents>
            <Duration>$(printf '00:00:%02d.000' $LENGTH)</Duration>
            <MediaFiles>
              <MediaFile delivery="progressive" type="video/mp4" width="$W" height="$H"><![CDATA[$file.mp4]]></MediaFile>
            </MediaFiles>
            <VideoClicks>
              <ClickThrough id="store"><![CDATA[$click]]></ClickThrough>
              <ClickTracking id="store"><![CDATA[track/click?ad=$id]]></ClickTracking>
            </VideoClicks>
          </Linear>
          <UniversalAdId idRegistry="unknown">unknown</UniversalAdId>
        </Creative>
      </Creatives>
      <Description>$description</Description>
    </InLine>
  </Ad>
</VAST>
XML
}

store=https://play.google.com/store/apps/details?id=com.pillarhop

# One advert for each promoted game, around its promotion clip, and one for the bottles.
# game_ad N FILE ID NAME TAGLINE TOP BOTTOM ROOT NOTE...: the advert of promoted game N (its clip and
# icon), colours TOP to BOTTOM, jingle on ROOT with the sixteen NOTEs.
game_ad() {
    local n=$1 file=$2 id=$3 name=$4 tagline=$5 top=$6 bottom=$7 root=$8
    shift 8
    jingle "$file" "$root" "$@"
    card "$file" "$top" "$bottom" "${name^^}" "$tagline" "$assets/sprites/promo_icon_$n.png"
    button "$file" "PLAY FREE"
    encode "$file" "$assets/clips/promo_$n.mp4" no
    vast "$file" "$id" "$name" "$tagline" "$store.${id//-/}"
}
game_ad 1 sky_stack sky-stack "Sky Stack" "Stack the blocks to the clouds" '#7FD8FF' '#2E6FD8' 48 \
    72 76 79 84 83 79 76 79 74 77 81 77 76 79 84 r &
pids=($!)
game_ad 2 neon_dash neon-dash "Neon Dash" "Hop the spikes, chase the light" '#3A1488' '#0C0630' 45 \
    69 72 76 81 79 76 72 76 74 77 81 84 83 79 76 r &
pids+=($!)
game_ad 3 bubble_bay bubble-bay "Bubble Bay" "Swim with the fish of the bay" '#6FF2E4' '#1E7FBF' 53 \
    77 81 84 81 79 77 74 77 76 79 84 79 77 81 77 r &
pids+=($!)

# Bottles: every skin in a row that scrolls round through the frame.
bottles_ad() {
    local skins=() i
    for i in $(seq -w 1 12); do skins+=("$assets/sprites/Cube$i.png"); done
    save "$t/strip.png" -background none "${skins[@]}" -gravity center -extent 100x192 +append
    save "$t/strip2.png" -size 2400x192 gradient:'#FFE9A8'-'#FFB347' \( "$t/strip.png" "$t/strip.png" +append \) \
        -composite
    jingle bottles 50 74 78 81 86 r 86 85 81 78 81 83 86 88 86 81 r
    card bottles '#FF9AC8' '#8A3FD0' "BOTTLES" "Twelve skins for your hopper" "$assets/sprites/icon_coin.png"
    button bottles "GET ONE FREE"
    encode bottles "$t/strip2.png" yes
    vast bottles bottles "Pillar Hop bottles" "Twelve skins for your hopper" "$store.game"
}
bottles_ad &
pids+=($!)

for p in "${pids[@]}"; do wait "$p"; done
