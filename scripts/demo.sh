#!/usr/bin/env bash
# Sets up the machine, builds everything, registers the client as this
# user's handler of "qorkavrel://" links, starts the local platform
# (testbed/platform, every stand-in on 127.0.0.1) and opens its launch links
# with xdg-open as a browser would: live view of four cameras, a PTZ move, a
# snapshot, a snapshot uploaded to the storage server, then a playback
# request.
#
# With DISPLAY the client's window shows it all and stays open until you
# close it. Without DISPLAY the client runs on a private X server (Xvfb): a
# PNG of its window after each step, the pictures it took and a transcript go
# into build/demo-output/, and the demo ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/demo-output

if [ "${1:-}" != "--steps" ]; then
  bash scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build -j "$(nproc)"
  # The client's program folder as it is installed: the program, its skin,
  # its worker in a folder of its own and the file that names the worker.
  prog=$root/build/client
  mkdir -p "$prog/Vellicor"
  cp -f build/bin/Kavrel "$prog/Kavrel"
  ln -sfn "$root/build/bin/skin" "$prog/skin"
  ln -sfn "$root/build/bin/Vellicor" "$prog/Vellicor/Vellicor"
  printf '%s' '<WorkProcessStartInfo><WorkProcessItem parent="MainUI"><Key>1</Key>' \
    '<StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path>' \
    '<AutoStart>true</AutoStart></WorkProcessItem></WorkProcessStartInfo>' >"$prog/WorkProcessInfo.xml"
  bash scripts/install-url-protocol.sh "$prog/Kavrel"
  rm -rf "$out"
  mkdir -p "$out"
  status=0
  if [ -n "${DISPLAY:-}" ]; then
    bash "$0" --steps 2>&1 | tee "$out/transcript.txt" || status=$?
  else
    # xdg-open on a bare X server runs the handler itself.
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
    DEMO_HEADLESS=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" --steps 2>&1 |
      tee "$out/transcript.txt" || status=$?
  fi
  echo
  echo "Demo outputs: $out"
  ls -1 "$out" | sed 's/^/  /'
  exit "$status"
fi

# ---- the steps, on the display of DISPLAY
export MIRREL_LOG_DIR=$out/logs
mkdir -p "$MIRREL_LOG_DIR" "$out/pictures" "$out/platform"
headless=${DEMO_HEADLESS:-0}
title="平台播放器"

# The client's pictures go where the demo keeps them, unless its settings
# (saved from its settings dialog) name a folder of the user's own.
config=$root/build/client/KavrelConfig.xml
if [ ! -e "$config" ]; then
  printf '<KavrelConfig><SnapConfig><PicPath>%s/</PicPath><RecPath>%s/</RecPath></SnapConfig></KavrelConfig>\n' \
    "$out/pictures" "$out/clips" >"$config"
fi

build/bin/kavrel_platform --settings testbed/platform/platform.ini --out "$out/platform" \
  --page testbed/platform/index.html &
platform=$!
client=
finish() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  kill "$platform" 2>/dev/null || true
  wait "$platform" 2>/dev/null || true
}
trap finish EXIT

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local until=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$until" ] && return 1
    sleep 0.2
  done
}
link() { sed -n "s/^link\.$1=//p" "$out/platform/platform.state"; }
cells_started() { [ "$(grep -c 'started: 0' "$MIRREL_LOG_DIR/Vellicor.log" 2>/dev/null)" -ge "$1" ]; }
client_window() { xdotool search --name "^$title\$" | head -n 1; }

# Saves the client's window as a PNG after a step, as the screen shows it:
# with the client's own pop-ups that lie over it (the snapshot toast at the
# bottom right). A capture of the window alone has no pixels where another
# window covers it and gives black there. Headless only; with a display the
# person watches it.
snapshot() {
  [ "$headless" = 1 ] || return 0
  local window WINDOW X Y WIDTH HEIGHT SCREEN
  window=$(client_window) || true
  if [ -n "$window" ] && eval "$(xdotool getwindowgeometry --shell "$window")" &&
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"; then
    echo "   window saved: build/demo-output/$1.png"
  else
    echo "   (no window to save)"
  fi
}

open_link() {  # open_link KEY: as a browser opens a link
  echo
  echo "== $1: xdg-open $(link "$1" | sed "s/pwd:[^;]*/pwd:******/g")"
  xdg-open "$(link "$1")" &
  if [ -z "$client" ]; then client=$!; else wait $! || echo "   the hand-over failed"; fi
}

wait_for 30 test -s "$out/platform/platform.state" || { echo "the local platform did not start"; exit 1; }

open_link live4
wait_for 30 client_window || { echo "the client's window did not appear"; exit 1; }
wait_for 30 cells_started 4 && echo "   four cameras play" || echo "   not every camera plays: see $MIRREL_LOG_DIR"
sleep 2  # a moment of moving pictures for the first PNG
snapshot 1-live-four-cameras

journal=$out/platform/platform.log
open_link ptz_up
wait_for 10 grep -q '^ptz .*stop=0' "$journal" || true
open_link ptz_stop
wait_for 10 grep -q '^ptz .*stop=1' "$journal" &&
  grep '^ptz ' "$journal" | sed 's/^/   at the access gateway: /' ||
  echo "   no PTZ call reached the access gateway: see $MIRREL_LOG_DIR"
snapshot 2-ptz

open_link snapshot
wait_for 20 sh -c "ls '$out/pictures'/*.jpg" &&
  for p in "$out/pictures"/*.jpg; do echo "   picture: $(identify -format '%m %wx%h' "$p") ${p#"$root"/}"; done ||
  echo "   no picture came"
snapshot 3-snapshot

# The platform generation that uploads pictures straight to the storage
# server: its live link, then what an operator clicks in the client's window
# (places of its skin form): the picture list's "clear", the first cell's
# snapshot button, the new row, "upload", the case number and "OK".
open_link live_direct
wait_for 30 sh -c "[ \$(grep -c 'started: 0' '$MIRREL_LOG_DIR/Vellicor.log') -ge 5 ]" || true
window=$(client_window)
eval "$(xdotool getwindowgeometry --shell "$window")"
click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
click 897 660
sleep 1  # the cell draws before its picture is taken
taken=$(ls "$out/pictures"/*.jpg 2>/dev/null | wc -l)
click 17 72
wait_for 20 sh -c "[ \$(ls '$out/pictures'/*.jpg | wc -l) -gt $taken ]" || echo "   no picture came"
picture=$(ls -t "$out/pictures"/*.jpg | head -n 1)
sleep 1  # its row comes into the list, and the snapshot's notice rises
# The notice stands at the screen's lower right until its X is clicked.
eval "$(xdotool getdisplaygeometry --shell)"
xdotool mousemove --sync $((WIDTH - 21)) $((HEIGHT - 107)) click 1
click 927 214
click 823 660
click 934 645
xdotool type --delay 30 2024077
click 912 668
if wait_for 20 grep -q '^case resource saved' "$journal"; then
  grep '^storage upload \|^case resource saved' "$journal" | sed 's/^/   at the platform: /'
  stored=$(ls -t "$out/platform/storage" | head -n 1)
  cmp -s "$picture" "$out/platform/storage/$stored" &&
    echo "   the storage server keeps ${picture#"$root"/} as $stored, the same $(stat -c %s "$picture") bytes" ||
    echo "   the storage server's file differs from the picture"
else
  echo "   nothing reached the storage server: see $MIRREL_LOG_DIR"
fi
snapshot 4-upload

open_link playback2
wait_for 30 sh -c "[ \$(grep -c '^recording PLAY ' '$journal') -ge 2 ]" &&
  grep '^recording PLAY ' "$journal" | sed 's/^recording /   at the recordings server: /' ||
  echo "   no recording was asked for: see $MIRREL_LOG_DIR"
sleep 2  # the recorded pictures reach the cells
snapshot 5-playback

if [ "$headless" = 0 ]; then
  echo
  echo "The client stays open: close its window to end the demo."
  wait_for 86400 sh -c "! xdotool search --name '^$title\$'" || true
else
  # Closed as a person closes it: its close button.
  window=$(client_window)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + 997)) $((Y + 28)) click 1
  wait_for 20 sh -c "! kill -0 $client" && echo && echo "The client closed." || echo "The client did not close."
fi
client=
