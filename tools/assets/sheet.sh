#!/usr/bin/env bash
# Writes a contact sheet of every sprite in the sprite folder $1 to the PNG $2,
# each on the game's night background and labelled, to review the art at once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"
dir=$1 sheet=$2
"$MONTAGE" -background '#2C2C82' -fill white -font "$FONT_FILE" -pointsize 12 -label '%t' \
    "$dir"/*.png -geometry '160x160>+8+8' -tile 8x "$sheet"
