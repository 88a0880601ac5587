#!/bin/bash
# Draws the pictures of the live cell's control bar with ImageMagick: one
# glyph per button, light on the bar's dark face. Run from the repository
# root; the PNG files it writes are committed.
#
#   bash skin/tools/make_bar_icons.sh
#
# Buttons: 20 x 20 frames normal, hover, pressed, disabled. Check buttons:
# 16 x 16 frames, those four unchecked, then checked (on an accent face),
# then the same again for the mixed state.
set -euo pipefail
cd "$(dirname "$0")/../.."
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

declare -A GLYPH=(
  [snap]="fill none stroke-width 1.6 roundrectangle 3,6 17,16 2,2 rectangle 7,4 13,6 circle 10,11 10,13.5"
  [record]="stroke-width 0 circle 10,10 10,4.5"
  [digzoom]="fill none stroke-width 1.8 circle 8.5,8.5 8.5,4 line 12,12 16.5,16.5"
  [zoom3d]="fill none stroke-width 1.4 polygon 4,7 10,4 16,7 16,14 10,17 4,14 polyline 4,7 10,10 16,7 line 10,10 10,17"
  [ptz]="stroke-width 0 polygon 10,2 13,6 7,6 polygon 10,18 13,14 7,14 polygon 2,10 6,7 6,13 polygon 18,10 14,7 14,13 circle 10,10 10,8"
  [videoparam]="fill none stroke-width 1.4 line 3,5 17,5 line 3,10 17,10 line 3,15 17,15 circle 7,5 7,3.5 circle 13,10 13,8.5 circle 8,15 8,13.5"
  [presetconfig]="fill none stroke-width 1.6 circle 10,7 10,3.5 line 10,10.5 10,17 line 6,17 14,17"
  [gotopreset]="fill none stroke-width 1.5 circle 10,10 10,3.5 circle 10,10 10,8.5 line 10,1 10,4 line 10,16 10,19 line 1,10 4,10 line 16,10 19,10"
  [gridtrack]="fill none stroke-width 1.3 rectangle 3,3 17,17 line 7.7,3 7.7,17 line 12.3,3 12.3,17 line 3,7.7 17,7.7 line 3,12.3 17,12.3"
  [towall]="fill none stroke-width 1.6 rectangle 3,4 17,13 line 10,13 10,16.5 line 6,16.5 14,16.5"
  [impact]="stroke-width 1.6 line 5,3 5,17 polygon 5,4 15,7 5,10"
  [instantsave]="fill none stroke-width 1.5 rectangle 4,4 16,16 rectangle 7,4 13,8 rectangle 7,11 13,16"
  [pause]="stroke-width 0 rectangle 5,5 8,15 rectangle 12,5 15,15"
  [preframe]="stroke-width 0 rectangle 4,5 6,15 polygon 16,5 8,10 16,15"
  [nextframe]="stroke-width 0 polygon 4,5 12,10 4,15 rectangle 14,5 16,15"
  [restart]="fill none stroke-width 1.8 arc 4,4 16,16 20,320 stroke-width 0 polygon 13,2 18,6 12,8"
  [stop]="stroke-width 0 rectangle 5.5,5.5 14.5,14.5"
  [backplay]="stroke-width 0 polygon 10,5 3,10 10,15 polygon 17,5 10,10 17,15"
  [talk]="stroke-width 0 roundrectangle 7.5,2 12.5,12 2.5,2.5 fill none stroke-width 1.5 arc 4.5,5 15.5,15 0,180 line 10,15 10,18 line 6.5,18 13.5,18"
)

# glyph <out> <name> <colour> <face or none>
glyph() {
  local out=$1 name=$2 colour=$3 face=$4 draw=""
  local -a words
  read -r -a words <<<"${GLYPH[$name]}"
  # Each primitive keeps the fill and stroke set before it.
  local fill=$colour
  local i=0
  while ((i < ${#words[@]})); do
    case ${words[i]} in
      fill) fill=${words[i + 1]}; i=$((i + 2)); continue ;;
      stroke-width) draw+=" stroke-width ${words[i + 1]}"; i=$((i + 2)); continue ;;
    esac
    draw+=" fill $fill"
    local j=$((i + 1))
    draw+=" ${words[i]}"
    while ((j < ${#words[@]})) && [[ ${words[j]} =~ ^[0-9.,-]+$ ]]; do draw+=" ${words[j]}"; j=$((j + 1)); done
    i=$j
  done
  local background=(xc:none)
  [[ $face != none ]] && background=(xc:none -fill "$face" -draw "roundrectangle 0,0 19,19 3,3")
  convert -size 20x20 "${background[@]}" -stroke "$colour" -draw "$draw" "$out"
}

STATES=('#C8CDD4' '#FFFFFF' '#7FB2F0' '#5A6270')
FACES=('#2B6CC4' '#4A88DE' '#1F559F' '#3A4A60')
ON=('#FFFFFF' '#FFFFFF' '#FFFFFF' '#8A93A0')

button() {  # button <name> <out>
  for s in 0 1 2 3; do glyph "$TMP/f$s.png" "$1" "${STATES[s]}" none; done
  convert "$TMP"/f[0-3].png -background none +append +repage -depth 8 "PNG32:$2"
}

check() {  # check <name> <out>; the record dot keeps its red
  local -a off=("${STATES[@]}")
  [[ $1 == record ]] && off=('#E04848' '#FF6060' '#C03030' '#6A4A4A')
  for s in 0 1 2 3; do
    glyph "$TMP/c$s.png" "$1" "${off[s]}" none
    glyph "$TMP/c$((s + 4)).png" "$1" "${ON[s]}" "${FACES[s]}"
    cp "$TMP/c$((s + 4)).png" "$TMP/c$((s + 8)).png"
  done
  convert "$TMP"/c{0,1,2,3,4,5,6,7,8,9,10,11}.png -resize 16x16 -background none +append +repage -depth 8 "PNG32:$2"
}

for dir in skin/MainUI/images skin/MainUI_Blue/images; do
  for name in snap videoparam presetconfig gotopreset gridtrack impact instantsave preframe nextframe restart stop; do
    button "$name" "$dir/bar_$name.png"
  done
  for name in record digzoom zoom3d ptz towall pause backplay talk; do
    check "$name" "$dir/bar_$name.png"
  done
done
