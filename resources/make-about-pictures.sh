#!/usr/bin/env bash
# Draws the About box pictures with ImageMagick:
#   programiconbmp.png  32 x 32, the program icon as a plain bitmap
#   zephant.png         60 x 62, the maker's logo (an elephant head)
#   aboutback.png       33 x 211, the blue background gradient
# Usage: resources/make-about-pictures.sh  (writes beside this script)
set -euo pipefail
cd "$(dirname "$0")"
im=/usr/bin/convert
[ -x "$im" ] || im=convert
# No time stamps or other metadata, so a rerun gives the same bytes.
out=(-strip -define png:exclude-chunks=date,time,tIME)

"$im" programicon.png -depth 8 "${out[@]}" PNG32:programiconbmp.png

"$im" -size 33x211 'gradient:rgb(51,72,135)-rgb(0,15,56)' -depth 8 "${out[@]}" PNG24:aboutback.png

# Drawn four times larger, then reduced for smooth edges.
"$im" -size 240x248 xc:none \
  -fill 'rgb(0,128,255)' -draw 'roundrectangle 4,4 235,243 36,36' \
  -fill 'rgb(0,70,160)' -draw 'roundrectangle 14,14 225,233 28,28' \
  -fill 'rgb(196,206,222)' -stroke 'rgb(40,50,70)' -strokewidth 4 \
  -draw 'ellipse 62,104 46,62 0,360' -draw 'ellipse 178,104 46,62 0,360' \
  -draw 'ellipse 120,96 50,56 0,360' \
  -draw 'path "M 100,128 C 98,185 104,222 148,228 C 160,229 166,214 156,208 C 134,204 138,180 140,128"' \
  -fill white -stroke 'rgb(40,50,70)' -strokewidth 3 \
  -draw 'path "M 94,146 Q 84,178 68,182 Q 84,166 88,144 Z"' \
  -draw 'path "M 146,146 Q 156,178 172,182 Q 156,166 152,144 Z"' \
  -fill 'rgb(20,25,40)' -stroke none \
  -draw 'circle 98,92 98,100' -draw 'circle 142,92 142,100' \
  -filter Lanczos -resize 60x62 -depth 8 "${out[@]}" PNG32:zephant.png
