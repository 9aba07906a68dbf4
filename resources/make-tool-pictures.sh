#!/usr/bin/env bash
# Draws the main window's button pictures with ImageMagick:
#   left.png up.png down.png right.png   16 x 16, the map scrolling arrows
#   tool*.png                            24 x 24, the tracing toolbar tools
# Each is drawn four times larger on a transparent canvas, then reduced.
# Usage: resources/make-tool-pictures.sh  (writes beside this script)
set -euo pipefail
cd "$(dirname "$0")"
im=/usr/bin/convert
[ -x "$im" ] || im=convert
# No time stamps or other metadata, so a rerun gives the same bytes.
out=(-strip -define png:exclude-chunks=date,time,tIME)

ink='rgb(40,40,40)'       # outlines and points
line='rgb(20,95,200)'     # a traced line
fillin='rgba(110,165,240,0.45)'
red='rgb(210,35,35)'
green='rgb(25,150,45)'
arrow='rgb(0,105,160)'    # undo and redo

# picture NAME SIZE DRAW-OPTIONS...: draws on a 4 x SIZE canvas and writes
# NAME.png at SIZE x SIZE.
picture() {
  local name=$1 size=$2
  shift 2
  local big=$((size * 4)) args=() prev=
  # Every line gets round ends and corners; coordinates count from the
  # canvas's corner (ImageMagick's count from the first pixel's centre).
  for a in "$@"; do
    [ "$prev" = -draw ] && a="translate -0.5,-0.5 stroke-linecap round stroke-linejoin round $a"
    args+=("$a")
    prev=$a
  done
  "$im" -size "${big}x${big}" xc:none -stroke none -fill none "${args[@]}" \
    -filter Box -resize "${size}x${size}" -depth 8 "${out[@]}" "PNG32:$name.png"
}

# dots VAR RADIUS COLOUR X,Y...: sets the array VAR to the options that draw
# points as filled dots with a light rim, so they stand out on lines.
dots() {
  local -n into=$1
  local r=$2 colour=$3
  shift 3
  into=(-fill "$colour" -stroke white -strokewidth 3)
  for p in "$@"; do
    local x=${p%,*} y=${p#*,}
    into+=(-draw "circle $x,$y $((x + r)),$y")
  done
}

# Arrows, each drawn in its own direction (no turning, so the edges stay on
# the pixel grid).
picture right 16 -fill "$ink" -draw 'polygon 4,24 32,24 32,6 60,32 32,58 32,40 4,40'
picture left 16 -fill "$ink" -draw 'polygon 60,24 32,24 32,6 4,32 32,58 32,40 60,40'
picture up 16 -fill "$ink" -draw 'polygon 24,60 24,32 6,32 32,4 58,32 40,32 40,60'
picture down 16 -fill "$ink" -draw 'polygon 24,4 24,32 6,32 32,60 58,32 40,32 40,4'

# Colour: a painter's palette with five dabs of paint.
picture toolcolour 24 \
  -fill 'rgb(226,190,140)' -stroke "$ink" -strokewidth 5 \
  -draw 'path "M 48,10 C 76,10 92,26 92,44 C 92,60 78,62 70,62 C 60,62 60,72 64,78 C 68,86 60,90 48,90 C 22,90 4,72 4,50 C 4,28 22,10 48,10 Z"' \
  -stroke none \
  -fill 'rgb(220,30,30)' -draw 'circle 26,38 26,47' \
  -fill 'rgb(250,200,0)' -draw 'circle 46,26 46,35' \
  -fill 'rgb(30,160,50)' -draw 'circle 70,32 70,41' \
  -fill 'rgb(30,90,220)' -draw 'circle 24,62 24,71' \
  -fill 'rgb(150,40,180)' -draw 'circle 44,74 44,82'

# End current line: a traced line broken in two, the break marked in red.
picture toolbreak 24 \
  -stroke "$line" -strokewidth 11 \
  -draw 'polyline 6,70 20,42 33,62' -draw 'polyline 63,38 76,58 90,28' \
  -stroke "$red" -strokewidth 7 -draw 'line 40,82 46,14' -draw 'line 52,82 58,14'

# Undo: an arrow curving back to the left; redo is its mirror.
undo=(-stroke "$arrow" -strokewidth 12
  -draw 'path "M 80,80 C 82,50 66,36 40,36"'
  -stroke none -fill "$arrow" -draw 'polygon 10,36 44,10 44,62')
picture toolundo 24 "${undo[@]}"
picture toolredo 24 "${undo[@]}" -flop

# Clear all points: scattered points struck out by a red cross.
dots pts 7 "$ink" 22,30 52,18 78,44 30,70 66,78
picture toolremove 24 "${pts[@]}" \
  -stroke "$red" -strokewidth 13 \
  -draw 'line 18,18 78,78' -draw 'line 78,18 18,78'

# Close polygon: a closed, lightly filled outline with its corners.
dots pts 7 "$ink" 12,70 22,20 62,10 86,44 62,84
picture toolpolygon 24 \
  -fill "$fillin" -stroke "$line" -strokewidth 7 \
  -draw 'polygon 12,70 22,20 62,10 86,44 62,84' "${pts[@]}"

# Distance circle: a circle with its centre and a radius.
dots pts 7 "$ink" 48,48
picture toolcircle 24 \
  -stroke "$line" -strokewidth 7 -draw 'circle 48,48 48,10' \
  -stroke "$red" -strokewidth 5 -draw 'line 48,48 81,29' \
  "${pts[@]}"

# Three point circle: a full circle through three marked points.
dots pts 8 "$red" 15,67 48,10 84,61
picture tooltricircle 24 \
  -stroke "$line" -strokewidth 7 -draw 'circle 48,48 48,10' "${pts[@]}"

# Three point arc: an arc through three marked points, open below.
dots pts 8 "$red" 13,68 48,20 83,68
picture tooltriarc 24 \
  -stroke "$line" -strokewidth 7 \
  -draw 'path "M 13,68 A 37,37 0 1 1 83,68"' "${pts[@]}"

# Label last point: a line's last point with a label pinned to it.
dots pts 7 "$ink" 40,76
picture toollabelprev 24 \
  -stroke "$line" -strokewidth 7 \
  -draw 'polyline 4,92 20,80 40,76' \
  -fill 'rgb(255,232,120)' -stroke "$ink" -strokewidth 4 \
  -draw 'path "M 26,8 L 92,8 L 92,50 L 56,50 L 42,68 L 44,50 L 26,50 Z"' \
  -stroke "$ink" -strokewidth 4 \
  -draw 'line 36,22 82,22' -draw 'line 36,34 70,34' "${pts[@]}"

# New map point: a map pin with a plus.
picture toollabel 24 \
  -fill "$red" -stroke 'rgb(110,10,10)' -strokewidth 4 \
  -draw 'path "M 38,92 C 30,72 12,60 12,38 C 12,22 24,12 38,12 C 52,12 64,22 64,38 C 64,60 46,72 38,92 Z"' \
  -fill white -stroke none -draw 'circle 38,38 38,48' \
  -stroke white -strokewidth 18 \
  -draw 'line 62,24 90,24' -draw 'line 76,10 76,38' \
  -stroke "$green" -strokewidth 9 \
  -draw 'line 62,24 90,24' -draw 'line 76,10 76,38'
