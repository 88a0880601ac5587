#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: packages already present are skipped and nothing is printed.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake g++ make pkg-config ninja-build git ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # libraries
  libjsoncpp-dev libtinyxml-dev libprotobuf-dev protobuf-compiler
  libboost-dev libboost-filesystem-dev libboost-locale-dev
  libpcre2-dev libcurl4-openssl-dev libssl-dev openssl
  gsoap libgsoap-dev liblog4cxx-dev libwebsocketpp-dev libcpp-httplib-dev
  libx11-dev libxtst-dev libxext-dev libxrandr-dev libcairo2-dev libpango1.0-dev libfreetype-dev libfontconfig-dev
  libpng-dev libjpeg-dev zlib1g-dev
  # video: decoding and remuxing, the RTSP client and the test media server
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  # sound: the talk library's sound cards
  libasound2-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstrtspserver-1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-tools gstreamer1.0-x
  # fonts: "Arial" maps to Liberation Sans, the Chinese texts to WenQuanYi
  fontconfig fonts-liberation2 fonts-wqy-microhei
  # test peers and tools
  python3 python3-websockets python3-protobuf locales curl procps iproute2
  stress-ng
  xvfb xdotool x11-utils x11-xserver-utils imagemagick ffmpeg xdg-utils desktop-file-utils
  # a window manager with a task bar's list of windows for the tests of managed windows
  openbox
  # the browser that opens the local platform's page in a road test
  firefox-esr
  # an X input method for Chinese typed in pinyin
  uim-xim uim-pinyin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  for p in "${missing[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "setup: package $p could not be installed" >&2
      exit 1
    fi
  done
fi
