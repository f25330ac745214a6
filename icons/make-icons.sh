#!/usr/bin/env bash
# Draws the program's mark and writes every icon file the configuration lists. Run by hand
# when the mark changes and commit the results; the build only reads them.
# Needs ImageMagick (convert) and icnsutils (png2icns).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The mark: a white "T" on a rounded square that shades from teal to blue, drawn once at
# 1024 x 1024 and scaled down for every size.
size=1024
convert -size "$((size * 3 / 2))x$((size * 3 / 2))" gradient:'#2fbf9f-#2563b8' -rotate -45 +repage \
    -gravity center -crop "${size}x${size}+0+0" +repage "$work/fill.png"
convert -size "${size}x${size}" xc:none -fill white \
    -draw "roundrectangle 64,64 959,959 200,200" "$work/mask.png"
convert "$work/fill.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
    -fill white \
    -draw "roundrectangle 272,264 751,399 36,36" \
    -draw "roundrectangle 448,264 575,775 36,36" \
    "$work/master.png"

# Plain 8-bit RGBA PNGs without gamma, colour or time chunks, so that every decoder reads the
# same pixels and a rerun gives the same bytes.
png() {
    convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip \
        -define png:color-type=6 -define png:bit-depth=8 \
        -define png:exclude-chunks=all "$2"
}

png 32 "$here/32x32.png"
png 128 "$here/128x128.png"
png 256 "$here/128x128@2x.png"

for s in 16 32 48 64 128 256 512; do
    png "$s" "$work/$s.png"
done
convert "$work/16.png" "$work/32.png" "$work/48.png" "$work/64.png" "$work/128.png" \
    "$work/256.png" "$here/icon.ico"
png2icns "$here/icon.icns" "$work/16.png" "$work/32.png" "$work/48.png" "$work/128.png" \
    "$work/256.png" "$work/512.png" >/dev/null
