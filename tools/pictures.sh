#!/usr/bin/env bash
# Makes the README's pictures from the built programs, so that they show
# what the programs do now: docs/sheet.png, the first page of the
# 10-point sheets for the label "Times" as glyfrule-render renders it, and
# docs/overlay.png, the top left of glyfrule-read's overlay of that page.
# Usage: bash tools/pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/glyfrule" Times /D > "$work/times.pcl"
"$bin/glyfrule-render" --font="DejaVu Serif" --secondary-font="DejaVu Sans" -o "$work/times" "$work/times.pcl"
"$bin/glyfrule-read" -D --overlay="$work/check" "$work/times-1.png" > /dev/null

mkdir -p docs
# The whole page, small: the rules, the scale and the rows.
pngtopnm "$work/times-1.png" | pamscale -width 500 | pnmtopng -compression 9 > docs/sheet.png 2>/dev/null
# The overlay where the scale begins, at half size: each row's end and its reading.
pngtopnm "$work/check-1.png" | pamcut -left 40 -top 110 -width 1600 -height 900 |
  pamscale -width 800 | pnmtopng -compression 9 > docs/overlay.png 2>/dev/null
echo "pictures: docs/sheet.png docs/overlay.png"
