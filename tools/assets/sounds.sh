#!/usr/bin/env bash
# Synthesises the sound effects (22050 Hz mono WAV) and the two music loops
# (OGG Vorbis, WAV where sox cannot write Vorbis) into $1 with sox.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
out=$1
: "${WORK:?WORK must name a scratch folder}"
t="$WORK/sounds"
mkdir -p "$t"
SR=22050
# -D: no dither, -R: fixed noise seed, so that a rerun writes the same bytes.
SOX=(sox -D -R -V1)
# gen CHANNELS OUT EFFECT...: synthesises CHANNELS voices that the effects
# (ending in a remix) fold into the mono OUT. Voices are made at SYNTH_RATE:
# sox plucks only at 44.1 kHz or more, and resamples on the way out.
SYNTH_RATE=$SR
gen() { "${SOX[@]}" -r "$SYNTH_RATE" -c "$1" -n -r $SR -c 1 -b 16 "${@:2}"; }

# Effects: short, dry and normalised just below full scale.
gen 2 "$out/jump.wav" synth 0.16 sine 300:900 square 300:900 remix 1v0.8,2v0.12 \
    lowpass 5000 fade q 0.004 0.16 0.08 gain -n -3
gen 2 "$out/hit.wav" synth 0.24 sine 150:45 brownnoise remix 1v0.9,2v0.3 \
    highpass 30 lowpass 700 fade q 0.002 0.24 0.2 gain -n -2
gen 2 "$out/click.wav" synth 0.035 sine 2000 whitenoise remix 1v0.8,2v0.2 \
    highpass 800 fade q 0.001 0.035 0.03 gain -n -6

chime=()
for step in 0:1047 1:1319 2:1568 3:2093; do
    gen 2 "$t/chime${step%%:*}.wav" synth 0.42 sine "${step##*:}" triangle "${step##*:}" \
        remix 1v0.7,2v0.3 fade p 0.003 0.42 0.38 pad "$(awk -v i="${step%%:*}" 'BEGIN { printf "%.3f", i * 0.07 }')" 0.2
    chime+=("$t/chime${step%%:*}.wav")
done
"${SOX[@]}" -m "${chime[@]}" -b 16 "$out/perfect.wav" reverb 35 50 60 trim 0 0.85 \
    fade q 0 0.85 0.2 gain -n -2

# Game over: three falling "wah"s and a last long one that bends down.
wah=()
for step in 0:392:0.28 1:370:0.28 2:349:0.28 3:330:0.8; do
    IFS=: read -r i f d <<<"$step"
    bend=()
    [ "$i" = 3 ] && bend=(bend '0.15,-250,0.55')
    gen 1 "$t/wah$i.wav" synth "$d" sawtooth "$f" lowpass 1400 lowpass 1400 "${bend[@]}" \
        fade t 0.07 "$d" "$(awk -v d="$d" 'BEGIN { print d * 0.55 }')"
    wah+=("$t/wah$i.wav")
done
"${SOX[@]}" "${wah[@]}" "$out/gameOver.wav" tremolo 6 25 gain -n -2

# Music. A track is a list of NOTES:BEATS tokens: NOTES is a MIDI note number,
# several joined by "+" for a chord, or "r" for a rest. Every note is cut to
# its exact sample length so that the tracks of a loop line up to the sample.
freq() { awk -v m="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((m - 69) / 12) }'; }

# track OUT BEAT_SAMPLES WAVE VOLUME RELEASE_SECONDS FILTER TOKEN...
# FILTER is a sox effect for the whole track ("lowpass 900"), or "" for none.
track() {
    local out=$1 beat=$2 wave=$3 vol=$4 rel=$5 fx
    read -r -a fx <<<"$6"
    shift 6
    local files=() i=0 tok notes beats n r m f synth
    for tok in "$@"; do
        notes=${tok%%:*} beats=${tok##*:}
        n=$(awk -v b="$beats" -v s="$beat" 'BEGIN { printf "%d", b * s + 0.5 }')
        f="$out.$i.wav"
        if [ "$notes" = r ]; then
            gen 1 "$f" trim 0 "${n}s"
        else
            synth=()
            for m in ${notes//+/ }; do synth+=("$wave" "$(freq "$m")"); done
            r=$(awk -v r="$rel" -v n="$n" -v sr=$SR 'BEGIN { x = r * sr; if (x > n * 0.7) x = n * 0.7; printf "%d", x }')
            SYNTH_RATE=$SR
            [ "$wave" = pluck ] && SYNTH_RATE=44100 && n=$((n * 2)) && r=$((r * 2))
            gen $((${#synth[@]} / 2)) "$f" synth "${n}s" "${synth[@]}" remix - fade h 0.006 "${n}s" "${r}s" vol "$vol"
            SYNTH_RATE=$SR
        fi
        files+=("$f")
        i=$((i + 1))
    done
    "${SOX[@]}" "${files[@]}" "$out" "${fx[@]}"
    rm -f "${files[@]}"
}

# hits OUT BEAT_SAMPLES SAMPLE PATTERN: one drum voice on a grid of half beats;
# "x" plays SAMPLE, "." is silent.
hits() {
    local out=$1 beat=$2 sample=$3 pattern=$4
    local n=$((beat / 2)) files=() i
    "${SOX[@]}" "$sample" -r $SR "$out.hit.wav" pad 0 1 trim 0 "${n}s"
    gen 1 "$out.rest.wav" trim 0 "${n}s"
    for ((i = 0; i < ${#pattern}; i++)); do
        if [ "${pattern:i:1}" = x ]; then files+=("$out.hit.wav"); else files+=("$out.rest.wav"); fi
    done
    "${SOX[@]}" "${files[@]}" "$out"
    rm -f "$out.hit.wav" "$out.rest.wav"
}

# loop OUT TRACK...: mixes the tracks and adds a light echo whose tail wraps
# around the loop point: the mix is played twice, echoed, and its second pass
# kept, so the end flows into the start without a click or a gap.
loop() {
    local out=$1
    shift
    local n
    n=$(soxi -s "$1")
    "${SOX[@]}" -m "$@" "$t/mix.wav" gain -n -4
    "${SOX[@]}" "$t/mix.wav" "$t/mix.wav" "$t/twice.wav" echo 0.8 0.7 120 0.25 reverb 20 50 40 remix - \
        trim "${n}s" "${n}s" gain -n -1.5
    local vorbis
    vorbis=$(sox --help 2>&1)
    if grep -q vorbis <<<"$vorbis"; then
        "${SOX[@]}" "$t/twice.wav" -C 3 "$out.ogg"
    else
        "${SOX[@]}" "$t/twice.wav" "$out.wav"
    fi
}

# Menu: a relaxed I-vi-IV-V in C at 90 beats a minute, four bars (10.7 s).
B=14700
track "$t/m_pad.wav" $B triangle 0.22 0.5 "lowpass 2500" 60+64+67:4 57+60+64:4 53+57+60:4 55+59+62:4
track "$t/m_bass.wav" $B sine 0.8 0.15 "" 48:2 55:1 48:1 45:2 52:1 45:1 41:2 48:1 41:1 43:2 50:1 43:1
track "$t/m_lead.wav" $B pluck 0.55 0.3 "" \
    76:1 79:0.5 76:0.5 72:1 74:1 72:1 76:0.5 72:0.5 69:2 \
    69:1 72:0.5 74:0.5 77:1 76:1 74:1.5 71:0.5 74:1 r:1
gen 1 "$t/kick.wav" synth 0.2 sine 150:45 fade q 0.002 0.2 0.16
hits "$t/m_kick.wav" $B "$t/kick.wav" "x...x...x...x...x...x...x...x..."
loop "$out/menu_music" "$t/m_pad.wav" "$t/m_bass.wav" "$t/m_lead.wav" "$t/m_kick.wav"

# Game: a driving vi-IV-I-V in A minor at 140 beats a minute, eight bars (13.7 s).
B=9450
bass=()
for root in 45 41 48 43 45 41 48 43; do
    bass+=("$root:0.5" "$root:0.5" "$((root + 12)):0.5" "$root:0.5" "$root:0.5" "$((root + 12)):0.5" "$root:0.5" "$((root + 7)):0.5")
done
track "$t/g_bass.wav" $B square 0.35 0.05 "lowpass 700 lowpass 700" "${bass[@]}"
track "$t/g_pad.wav" $B triangle 0.18 0.3 "lowpass 2000" \
    57+60+64:4 53+57+60:4 55+60+64:4 55+59+62:4 57+60+64:4 53+57+60:4 55+60+64:4 55+59+62:4
track "$t/g_lead.wav" $B square 0.2 0.08 "lowpass 2800 lowpass 2800" \
    76:0.5 r:0.5 76:0.5 79:0.5 81:1 79:1 77:0.5 r:0.5 77:0.5 76:0.5 74:2 \
    72:0.5 r:0.5 72:0.5 74:0.5 76:1 79:1 74:1 71:0.5 72:0.5 74:2 \
    76:0.5 r:0.5 76:0.5 79:0.5 81:1 84:1 83:0.5 81:0.5 79:0.5 77:0.5 76:2 \
    72:0.5 74:0.5 76:0.5 79:0.5 77:1 76:1 74:1 72:0.5 71:0.5 69:2
gen 1 "$t/snare.wav" synth 0.16 whitenoise highpass 1200 fade q 0.001 0.16 0.14 vol 0.5
gen 1 "$t/hat.wav" synth 0.04 whitenoise highpass 6000 fade q 0.001 0.04 0.035 vol 0.3
hits "$t/g_kick.wav" $B "$t/kick.wav" "$(printf 'x...x.x.%.0s' $(seq 8))"
hits "$t/g_snare.wav" $B "$t/snare.wav" "$(printf '..x...x.%.0s' $(seq 8))"
hits "$t/g_hat.wav" $B "$t/hat.wav" "$(printf 'xxxxxxxx%.0s' $(seq 8))"
loop "$out/game_music" "$t/g_bass.wav" "$t/g_pad.wav" "$t/g_lead.wav" "$t/g_kick.wav" "$t/g_snare.wav" "$t/g_hat.wav"
