#!/usr/bin/env bash
# Regenerates every asset of the game: sprites, sounds, font and promotion
# clips, into assets/ (or the folder given as $1). The game reads only the
# committed results; run this after changing any drawing script.
#
#   tools/assets/generate.sh            # rewrite assets/
#   tools/assets/generate.sh /tmp/out   # draw somewhere else to compare
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dest=${1:-$root/assets}

# Debian packages: command or file to look for, and the package providing it.
needs=(
    /usr/bin/convert:imagemagick
    /usr/bin/montage:imagemagick
    sox:sox
    soxi:sox
    ffmpeg:ffmpeg
    optipng:optipng
    /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf:fonts-league-spartan
)
missing=()
for need in "${needs[@]}"; do
    what=${need%%:*} pkg=${need##*:}
    if [[ $what == /* ]]; then [ -e "$what" ] && continue; else command -v "$what" >/dev/null && continue; fi
    [[ " ${missing[*]} " == *" $pkg "* ]] || missing+=("$pkg")
done
apt_install() {
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "$@"
}
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"
# Music is written as OGG Vorbis when sox has the format (sounds.sh falls back to WAV).
formats=$(sox --help 2>&1)
grep -q vorbis <<<"$formats" || apt_install libsox-fmt-all || true

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pillarhop-assets.XXXXXX")
export WORK
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$dest/sprites" "$dest/sounds" "$dest/fonts" "$dest/clips" "$dest/ads"
rm -f "$dest"/sprites/*.png "$dest/sprites/manifest.json" "$dest"/sounds/*.wav "$dest"/sounds/*.ogg \
    "$dest"/clips/*.mp4 "$dest"/ads/*.mp4 "$dest"/ads/*.xml

# The drawing scripts share nothing but the palette, so they run side by side.
pids=()
for script in bottles world ui icons promo; do
    bash "$here/$script.sh" "$dest/sprites" &
    pids+=($!)
done
bash "$here/sounds.sh" "$dest/sounds" &
pids+=($!)
bash "$here/clips.sh" "$dest/clips" &
pids+=($!)
for p in "${pids[@]}"; do wait "$p"; done

# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
optimise "$dest"/sprites/*.png
bash "$here/manifest.sh" "$dest/sprites"
# The adverts are made from the clips, icons and bottles above.
bash "$here/ads.sh" "$dest"

# The font file is shipped unchanged (an OpenType outline font, which SDL_ttf
# opens whatever the file is called), with its licence beside it.
cp "$FONT_FILE" "$dest/fonts/game.ttf"
cp /usr/share/doc/fonts-league-spartan/copyright "$dest/fonts/game.LICENSE"

echo "assets written to $dest: $(du -sh "$dest" | cut -f1)"
