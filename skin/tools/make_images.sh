#!/bin/bash
# Draws the skins' control images and the client's PTZ pictures with
# ImageMagick. Run from the repository root after changing a colour or a
# size here; the PNG files it writes are committed.
#
#   bash skin/tools/make_images.sh
#
# Strips hold their states side by side, each frame the same size:
# normal, hover, pressed, disabled (checks and radios: the same four
# unchecked, then checked, then mixed). skin/README.md describes them.
set -euo pipefail
cd "$(dirname "$0")/../.."
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# frame <out> <w> <h> <radius> <top colour> <bottom colour> <border colour>
# A rounded box with a vertical gradient face and a one-pixel border.
frame() {
  local out=$1 w=$2 h=$3 r=$4 top=$5 bottom=$6 border=$7
  convert -size "${w}x${h}" "gradient:${top}-${bottom}" \
    \( -size "${w}x${h}" xc:none -fill white -draw "roundrectangle 0,0,$((w - 1)),$((h - 1)),$r,$r" \) \
    -compose CopyOpacity -composite \
    -fill none -stroke "$border" -strokewidth 1 \
    -draw "roundrectangle 0.5,0.5,$((w - 1)).5,$((h - 1)).5,$r,$r" "$out"
}

strip() {  # strip <out> <frames...>
  local out=$1
  shift
  convert "$@" -background none +append "$out"
}

# The look of one skin. $1 folder, $2 accent, $3 accent hover, $4 accent
# pressed, $5 title bar top, $6 title bar bottom.
skin() {
  local dir=$1 accent=$2 hover=$3 pressed=$4 titleTop=$5 titleBottom=$6
  mkdir -p "$dir"
  # Buttons, 24 x 28 frames stretched with 5-pixel corners.
  frame "$TMP/b0.png" 24 28 4 '#FFFFFF' '#EEF1F5' '#B9C3D0'
  frame "$TMP/b1.png" 24 28 4 '#FFFFFF' '#E6EEF9' "$hover"
  frame "$TMP/b2.png" 24 28 4 '#DCE5F1' '#E8EEF6' "$accent"
  frame "$TMP/b3.png" 24 28 4 '#F4F5F7' '#F4F5F7' '#D8DCE2'
  strip "$dir/button.png" "$TMP"/b[0-3].png
  frame "$TMP/p0.png" 24 28 4 "$hover" "$accent" "$pressed"
  frame "$TMP/p1.png" 24 28 4 "$hover" "$hover" "$accent"
  frame "$TMP/p2.png" 24 28 4 "$pressed" "$pressed" "$pressed"
  frame "$TMP/p3.png" 24 28 4 '#A9C0E0' '#A9C0E0' '#A9C0E0'
  strip "$dir/button_primary.png" "$TMP"/p[0-3].png
  # Edits and combo boxes: white fields, 3-pixel corners; pressed is focused.
  frame "$TMP/e0.png" 24 24 3 '#FFFFFF' '#FFFFFF' '#C2CAD5'
  frame "$TMP/e1.png" 24 24 3 '#FFFFFF' '#FFFFFF' '#93B2DD'
  frame "$TMP/e2.png" 24 24 3 '#FFFFFF' '#FFFFFF' "$accent"
  frame "$TMP/e3.png" 24 24 3 '#F3F4F6' '#F3F4F6' '#DADDE2'
  strip "$dir/edit.png" "$TMP"/e[0-3].png
  frame "$TMP/c0.png" 24 24 3 '#FFFFFF' '#F5F7FA' '#C2CAD5'
  frame "$TMP/c1.png" 24 24 3 '#FFFFFF' '#EEF3FA' '#93B2DD'
  frame "$TMP/c2.png" 24 24 3 '#F0F4FA' '#F0F4FA' "$accent"
  frame "$TMP/c3.png" 24 24 3 '#F3F4F6' '#F3F4F6' '#DADDE2'
  strip "$dir/combo.png" "$TMP"/c[0-3].png
  # The combo's arrow: a chevron, 16 x 16.
  local i=0
  for colour in '#5B6B80' "$accent" "$pressed" '#B4BBC5'; do
    convert -size 16x16 xc:none -fill none -stroke "$colour" -strokewidth 1.6 \
      -draw "polyline 4,6.5 8,10.5 12,6.5" "$TMP/a$i.png"
    i=$((i + 1))
  done
  strip "$dir/combo_arrow.png" "$TMP"/a[0-3].png
  # Check boxes, 16 x 16: unchecked, checked (a tick), mixed (a bar).
  local n=0
  for mark in none tick bar; do
    local k=0
    for style in normal hover pressed disabled; do
      local face='#FFFFFF' border='#9AA8BA' fill="$accent"
      case $style in
        hover) border=$hover fill=$hover ;;
        pressed) face='#E3EAF4' border=$pressed fill=$pressed ;;
        disabled) face='#F3F4F6' border='#CDD2D9' fill='#B7C5DA' ;;
      esac
      if [ "$mark" = none ]; then
        frame "$TMP/k.png" 16 16 3 "$face" "$face" "$border"
      else
        frame "$TMP/k.png" 16 16 3 "$fill" "$fill" "$fill"
      fi
      case $mark in
        tick) convert "$TMP/k.png" -fill none -stroke white -strokewidth 2 -draw "polyline 3.5,8 6.5,11 12.5,4.5" "$TMP/k.png" ;;
        bar) convert "$TMP/k.png" -fill white -stroke none -draw "rectangle 4,7 11,8" "$TMP/k.png" ;;
      esac
      cp "$TMP/k.png" "$TMP/ck$n$k.png"
      k=$((k + 1))
    done
    n=$((n + 1))
  done
  strip "$dir/check.png" "$TMP"/ck0[0-3].png "$TMP"/ck1[0-3].png "$TMP"/ck2[0-3].png
  # Radio buttons, 16 x 16 circles: unchecked, then checked with a dot.
  n=0
  for dot in 0 1; do
    local k=0
    for style in normal hover pressed disabled; do
      local face='#FFFFFF' border='#9AA8BA' fill="$accent"
      case $style in
        hover) border=$hover fill=$hover ;;
        pressed) face='#E3EAF4' border=$pressed fill=$pressed ;;
        disabled) face='#F3F4F6' border='#CDD2D9' fill='#B7C5DA' ;;
      esac
      [ $dot = 1 ] && border=$fill
      convert -size 16x16 xc:none -fill "$face" -stroke "$border" -strokewidth 1 \
        -draw "circle 7.5,7.5 7.5,0.5" "$TMP/r.png"
      [ $dot = 1 ] && convert "$TMP/r.png" -fill "$fill" -stroke none -draw "circle 7.5,7.5 7.5,3.5" "$TMP/r.png"
      cp "$TMP/r.png" "$TMP/rd$n$k.png"
      k=$((k + 1))
    done
    n=$((n + 1))
  done
  strip "$dir/radio.png" "$TMP"/rd0[0-3].png "$TMP"/rd1[0-3].png
  # The title bar's close button, 26 x 24: a white cross, red under the mouse.
  i=0
  for back in none '#E04848' '#B8323A' none; do
    local cross='#FFFFFF'
    [ $i = 3 ] && cross='#8090A8'
    convert -size 26x24 "xc:$back" -fill none -stroke "$cross" -strokewidth 1.4 \
      -draw "line 8.5,7.5 17.5,16.5" -draw "line 17.5,7.5 8.5,16.5" "$TMP/x$i.png"
    i=$((i + 1))
  done
  strip "$dir/close.png" "$TMP"/x[0-3].png
  # The title bar: a gradient stretched to any width.
  convert -size 8x32 "gradient:${titleTop}-${titleBottom}" "$dir/titlebar.png"
  # The slider's thumb, 14 x 14, and its track, 8 x 4 (stretched).
  i=0
  for border in "$accent" "$hover" "$pressed" '#B7C5DA'; do
    convert -size 14x14 xc:none -fill white -stroke "$border" -strokewidth 2 -draw "circle 6.5,6.5 6.5,1.5" "$TMP/t$i.png"
    i=$((i + 1))
  done
  strip "$dir/slider_thumb.png" "$TMP"/t[0-3].png
  # A scroll bar's thumb, 8 x 24, stretched with 4-pixel ends.
  i=0
  for colour in '#C5CCD6' '#A8B3C2' '#8C99AB' '#E1E5EA'; do
    convert -size 8x24 xc:none -fill "$colour" -draw "roundrectangle 1,0 6,23 3,3" "$TMP/s$i.png"
    i=$((i + 1))
  done
  strip "$dir/scroll_thumb.png" "$TMP"/s[0-3].png
  # The same lying down, for horizontal bars.
  i=0
  for colour in '#C5CCD6' '#A8B3C2' '#8C99AB' '#E1E5EA'; do
    convert -size 24x8 xc:none -fill "$colour" -draw "roundrectangle 0,1 23,6 3,3" "$TMP/h$i.png"
    i=$((i + 1))
  done
  strip "$dir/scroll_thumb_h.png" "$TMP"/h[0-3].png
  # The progress bar: a track and its fill, 12 x 12, stretched.
  frame "$dir/progress_track.png" 12 12 4 '#E7EBF0' '#EEF1F5' '#D3D9E1'
  frame "$dir/progress_fill.png" 12 12 4 "$hover" "$accent" "$accent"
}

skin skin/MainUI/images '#2B6CC4' '#4A88DE' '#1F559F' '#2A4670' '#1E3354'
skin skin/MainUI_Blue/images '#1E88E5' '#42A0F0' '#1565C0' '#1976D2' '#0D5AAE'
skin skin/Public/Widgets/images '#2B6CC4' '#4A88DE' '#1F559F' '#2A4670' '#1E3354'

# The client's PTZ pictures (24 x 24, white arrows with a soft shadow over the
# video): 129 down, 130 left, 131 down-left, 132 up-left, 133 right,
# 134 down-right, 135 up-right, 136 up.
arrow() {  # arrow <out> <degrees clockwise from up>
  # Drawn on a larger canvas and turned about its centre, so the diagonal
  # ones keep their tips, then cut to 24 x 24.
  convert -size 40x40 xc:none -fill '#FFFFFF' -stroke '#1A2333' -strokewidth 0.8 \
    -draw "polygon 20,11.5 27.5,20 23,20 23,28 17,28 17,20 12.5,20" \
    -distort SRT "20,20 1 $2" "$TMP/arrow.png"
  convert "$TMP/arrow.png" \( +clone -background '#000000' -shadow 60x1+0+1 \) +swap -background none \
    -layers merge +repage -gravity center -crop 24x24+0+0 +repage "$1"
}
arrow client/core/res/ptz_down129.png 180
arrow client/core/res/ptz_left130.png 270
arrow client/core/res/ptz_downleft131.png 225
arrow client/core/res/ptz_upleft132.png 315
arrow client/core/res/ptz_right133.png 90
arrow client/core/res/ptz_downright134.png 135
arrow client/core/res/ptz_upright135.png 45
arrow client/core/res/ptz_up136.png 0

# The client's application icon (32 x 32, resource 128): a camera on a blue tile.
convert -size 32x32 xc:none -fill '#2B6CC4' -stroke none -draw "roundrectangle 1,1 30,30 6,6" \
  -fill white -draw "roundrectangle 5,11 21,23 2,2" -draw "polygon 21,15 27,11 27,23 21,19" \
  -fill '#2B6CC4' -draw "circle 10,17 10,15" \
  client/core/res/app128.png

# The debug tool's icon (32 x 32): a magnifier on a blue tile.
mkdir -p skin/Brisquel/images
convert -size 32x32 xc:none -fill '#2B6CC4' -stroke none -draw "roundrectangle 1,1 30,30 6,6" \
  -fill none -stroke white -strokewidth 2.6 -draw "circle 13.5,13.5 13.5,7" -draw "line 18.5,18.5 25,25" \
  skin/Brisquel/images/icon.png

# The wall layout engine's 17 pictures, resources of its library by id:
# 24 x 24 state icons (a tile for the active state, a frame for the passive
# one, one colour per kind), the close mark, three check marks and the ring
# of a cycle-plan number. Hard edges, so every pixel has the kind's colour.
AMB=wall_layout/ambrevo/res
mkdir -p "$AMB"
tile() {  # tile <out> <colour>
  convert -size 24x24 xc:none +antialias -fill "$2" -draw "rectangle 3,3 20,20" "$1"
}
frame() {  # frame <out> <colour>: two pixels wide, from 4 to 19
  convert -size 24x24 xc:none +antialias -fill none -stroke "$2" -strokewidth 1 \
    -draw "rectangle 4,4 19,19" -draw "rectangle 5,5 18,18" "$1"
}
check() {  # check <out> <side> <stroke>
  local s=$2
  convert -size "${s}x${s}" xc:none +antialias -fill none -stroke '#3983F3' -strokewidth "$3" \
    -draw "line $((s / 8)),$((s / 2)) $((s * 3 / 8)),$((s * 6 / 8))" \
    -draw "line $((s * 3 / 8)),$((s * 6 / 8)) $((s * 7 / 8)),$((s / 4))" "$1"
}
frame "$AMB/alarm_outline104.png" '#E04848'; tile "$AMB/alarm108.png" '#E04848'
frame "$AMB/preview_outline103.png" '#48C060'; tile "$AMB/preview111.png" '#48C060'
frame "$AMB/playback_outline106.png" '#4890E0'; tile "$AMB/playback110.png" '#4890E0'
frame "$AMB/cycle_outline105.png" '#40C8C8'; tile "$AMB/cycle109.png" '#40C8C8'
tile "$AMB/desktop107.png" '#B0B4BA'
tile "$AMB/sound118.png" '#E0C040'
tile "$AMB/lamp119.png" '#F08030'
tile "$AMB/plan_playback124.png" '#B060E0'
convert -size 16x16 xc:none +antialias -stroke white -strokewidth 2 -draw "line 4,4 12,12" -draw "line 12,4 4,12" \
  "$AMB/close101.png"
check "$AMB/check_large112.png" 50 3
check "$AMB/check_medium120.png" 25 3
check "$AMB/check_small121.png" 12 2
convert -size 40x40 xc:none +antialias -fill none -stroke '#3983F3' -strokewidth 2 -draw "circle 19.5,19.5 19.5,1" \
  "$AMB/ring113.png"

# Plain 8-bit RGBA files without a page offset, as every PNG reader takes them.
for f in skin/MainUI/images/*.png skin/MainUI_Blue/images/*.png skin/Public/Widgets/images/*.png client/core/res/ptz_*.png client/core/res/app128.png skin/Brisquel/images/*.png wall_layout/ambrevo/res/*.png; do
  convert "$f" +repage -depth 8 "PNG32:$f"
done
