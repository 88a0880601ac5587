#!/bin/bash
# Draws the button pictures of the playback page's toolbar and of the
# playback cells' control bar with ImageMagick: a light glyph on the dark
# bars, a soft face under the mouse, the accent when pressed, grey when
# disabled. Run from the repository root; the PNG files it writes are
# committed.
#
#   bash skin/tools/make_playback_icons.sh
#
# Buttons hold four 24 x 24 frames (normal, hover, pressed, disabled),
# checks twelve (the four unchecked, checked, mixed); the control bar's
# copies are 20 x 20.
set -euo pipefail
cd "$(dirname "$0")/../.."
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# The glyphs, as ImageMagick draw primitives on a 24 x 24 canvas; "F" marks
# the filled ones, the others are stroked.
declare -A GLYPH=(
  [snap]="F:rectangle 4,8 20,18|F:rectangle 8,6 12,8|C:circle 12,13 12,10.5"
  [snapseries]="F:rectangle 3,9 17,18|F:rectangle 7,7 10,9|C:circle 10,13.5 10,11.5|S:polyline 19,8 21,8 21,20 6,20 6,19"
  [record]="F:circle 12,12 12,6"
  [zoom]="S:circle 10,10 10,5|S:line 14,14 19.5,19.5|S:line 8,10 12,10|S:line 10,8 10,12"
  [split]="F:rectangle 5,5 11,11|F:rectangle 13,5 19,11|F:rectangle 5,13 11,19|F:rectangle 13,13 19,19"
  [seekback]="F:polygon 12,7 12,17 5,12|F:polygon 19,7 19,17 12,12"
  [videoparam]="S:line 5,8 19,8|S:line 5,16 19,16|F:circle 9,8 9,10.2|F:circle 15,16 15,18.2"
  [pause]="F:rectangle 7,6 10,18|F:rectangle 14,6 17,18"
  [play]="F:polygon 8,5.5 18.5,12 8,18.5"
  [clock]="S:circle 12,12 12,5|S:polyline 12,8 12,12 15.5,14"
  [gridtrack]="S:rectangle 5,5 19,19|S:line 12,5 12,19|S:line 5,12 19,12|F:circle 12,12 12,14"
  [impact]="S:roundrectangle 3,9 13,15 3,3|S:roundrectangle 11,9 21,15 3,3"
  [stopplay]="S:rectangle 7,7 17,17"
  [stop]="F:rectangle 7,7 17,17"
  [close]="S:line 7,7 17,17|S:line 17,7 7,17"
  [nextframe]="F:polygon 6,6 14,12 6,18|F:rectangle 15,6 18,18"
  [adapt]="S:rectangle 4,6 20,18|F:polygon 7,9 11,9 7,13|F:polygon 17,15 13,15 17,11"
  [download]="S:line 12,4 12,15|F:polygon 7,11 17,11 12,16.5|S:line 5,19.5 19,19.5"
  [analyze]="S:circle 10,10 10,5|S:line 14,14 19.5,19.5|F:rectangle 7,10 8,13|F:rectangle 10,8 11,13"
  [mark]="S:polyline 8,5 5,5 5,19 8,19|S:polyline 16,5 19,5 19,19 16,19|F:rectangle 9,11 15,13"
  [fullscreen]="S:polyline 4,9 4,4 9,4|S:polyline 15,4 20,4 20,9|S:polyline 20,15 20,20 15,20|S:polyline 9,20 4,20 4,15"
  [dropdown]="F:polygon 1,10 9,10 5,15"
)

# glyph <out> <name> <colour> <back> <width>
glyph() {
  local out=$1 name=$2 colour=$3 back=$4 width=$5
  local args=() part
  IFS='|' read -ra parts <<<"${GLYPH[$name]}"
  for part in "${parts[@]}"; do
    case ${part%%:*} in
      F) args+=(-fill "$colour" -stroke none -draw "${part#*:}") ;;
      C) args+=(-fill "$back" -stroke none -draw "${part#*:}") ;;
      S) args+=(-fill none -stroke "$colour" -strokewidth 1.6 -draw "${part#*:}") ;;
    esac
  done
  local face=(-size "${width}x24" xc:none)
  if [ "$back" != none ]; then
    face+=(-fill "$back" -stroke none -draw "roundrectangle 0,0 $((width - 1)),23 3,3")
  fi
  convert "${face[@]}" "${args[@]}" "$out"
}

# frames <out prefix> <name> <accent> <width> <checked: 0 or 1>
frames() {
  local prefix=$1 name=$2 accent=$3 width=$4 checked=$5
  local fore='#E8ECF2'
  if [ "$checked" = 1 ]; then
    glyph "${prefix}0.png" "$name" '#FFFFFF' "$accent" "$width"
    glyph "${prefix}1.png" "$name" '#FFFFFF' "$accent" "$width"
  else
    glyph "${prefix}0.png" "$name" "$fore" none "$width"
    glyph "${prefix}1.png" "$name" '#FFFFFF' '#465061' "$width"
  fi
  glyph "${prefix}2.png" "$name" '#FFFFFF' "$accent" "$width"
  glyph "${prefix}3.png" "$name" '#6B7380' none "$width"
}

# button <dir> <file> <glyph> <accent> [width]
button() {
  frames "$TMP/f" "$3" "$4" "${5:-24}" 0
  convert "$TMP"/f[0-3].png -background none +append "$1/$2"
}

# check <dir> <file> <unchecked glyph> <checked glyph> <accent>
check() {
  frames "$TMP/u" "$3" "$5" 24 0
  frames "$TMP/c" "$4" "$5" 24 1
  frames "$TMP/m" "$4" "$5" 24 0
  convert "$TMP"/u[0-3].png "$TMP"/c[0-3].png "$TMP"/m[0-3].png -background none +append "$1/$2"
}

# The bar's copies: the 24-pixel strip scaled to 20-pixel frames.
small() {
  local frames
  frames=$(($(identify -format '%w' "$1/$2") / 24))
  convert "$1/$2" -filter Triangle -resize "$((frames * 20))x20!" "$1/bar_$2"
}

icons() {
  local dir=$1 accent=$2
  button "$dir" pb_arrange.png split "$accent"
  check "$dir" pb_adapt.png adapt adapt "$accent"
  button "$dir" pb_stop.png stop "$accent"
  # The play box: unchecked while playing (the pause glyph), checked while
  # stopped or paused, mixed with nothing to play.
  check "$dir" pb_play.png pause play "$accent"
  button "$dir" pb_nextframe.png nextframe "$accent"
  button "$dir" pb_snap.png snap "$accent"
  button "$dir" pb_snapseries.png snapseries "$accent"
  button "$dir" pb_dropdown.png dropdown "$accent" 10
  button "$dir" pb_record.png record "$accent"
  button "$dir" pb_download.png download "$accent"
  button "$dir" pb_analyze.png analyze "$accent"
  check "$dir" pb_mark.png mark mark "$accent"
  check "$dir" pb_fullscreen.png fullscreen fullscreen "$accent"
  # The control bar of a playback cell.
  button "$dir" pb_split.png split "$accent"
  button "$dir" pb_seekback.png seekback "$accent"
  button "$dir" pb_videoparam.png videoparam "$accent"
  button "$dir" pb_clock.png clock "$accent"
  button "$dir" pb_gridtrack.png gridtrack "$accent"
  button "$dir" pb_impact.png impact "$accent"
  button "$dir" pb_stopplay.png stopplay "$accent"
  button "$dir" pb_close.png close "$accent"
  check "$dir" pb_recordcheck.png record record "$accent"
  check "$dir" pb_zoom.png zoom zoom "$accent"
  check "$dir" pb_pause.png pause play "$accent"
  local f
  for f in pb_snap.png pb_split.png pb_seekback.png pb_videoparam.png pb_clock.png pb_gridtrack.png pb_impact.png \
    pb_stopplay.png pb_close.png pb_recordcheck.png pb_zoom.png pb_pause.png; do
    small "$dir" "$f"
  done
  for f in "$dir"/pb_*.png "$dir"/bar_pb_*.png; do
    convert "$f" +repage -depth 8 -define png:exclude-chunks=date,time "PNG32:$f"
  done
}

icons skin/MainUI/images '#2B6CC4'
icons skin/MainUI_Blue/images '#1E88E5'
