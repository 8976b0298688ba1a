#!/usr/bin/env bash
# Redraws the application icon artwork in icons/ (ImageMagick + Python 3).
# The results are committed; the build only reads them.
set -euo pipefail
cd "$(dirname "$0")/../icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:none -fill '#6d28d9' -draw "roundrectangle 8,8 247,247 48,48" \
  \( -size 256x256 radial-gradient:'#a78bfa'-'#4c1d95' \) -compose SrcIn -composite \
  -fill none -stroke white -strokewidth 30 -draw "stroke-linejoin round stroke-linecap round polyline 68,76 128,188 188,76" \
  PNG32:"$work/base.png"
for s in 16 24 32 48 64 128 256; do
  convert "$work/base.png" -resize ${s}x${s} -strip PNG32:"$work/$s.png"
done
mkdir -p hicolor
for s in 16 24 32 48 64 128 256; do cp "$work/$s.png" "hicolor/${s}x${s}.png"; done
cp "$work/32.png" 32x32.png
cp "$work/128.png" 128x128.png
convert "$work/base.png" -strip PNG32:128x128@2x.png
for s in 16 24 32 48 64 256; do cp "$work/$s.png" "$s.png.tmp"; done
# icon.ico: six 32-bit RGBA PNG images, 1 plane, 32 bits per pixel each.
python3 - <<'PY'
import struct
sizes = [16, 24, 32, 48, 64, 256]
images = [open(f"{s}.png.tmp", "rb").read() for s in sizes]
out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
offset = 6 + 16 * len(sizes)
for s, data in zip(sizes, images):
    dim = 0 if s == 256 else s
    out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
for data in images:
    out += data
open("icon.ico", "wb").write(out)
# icon.icns: the same artwork for macOS packaging (ic07 = 128 px, ic08 = 256 px PNG).
chunks = b""
for kind, s in ((b"ic07", None), (b"ic08", 256)):
    data = open("128x128.png" if s is None else "256.png.tmp", "rb").read()
    chunks += kind + struct.pack(">I", len(data) + 8) + data
open("icon.icns", "wb").write(b"icns" + struct.pack(">I", len(chunks) + 8) + chunks)
PY
rm -f ./*.png.tmp
