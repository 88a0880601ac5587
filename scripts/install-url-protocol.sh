#!/usr/bin/env bash
# Registers the client program as the handler of the "qorkavrel://" URL
# protocol for the current user: a desktop entry that xdg-open finds for
# x-scheme-handler/qorkavrel, and the handler's command in the registry file
# that the client and the player-container control read.
#
#   scripts/install-url-protocol.sh [path/to/Kavrel]
#
# Without an argument the program of build/bin is registered. Safe to run
# again: every step replaces what an earlier run wrote. Browsers hand the
# scheme over in lower case and the lookup of xdg-utils is case-sensitive,
# so the lower-case scheme is the one registered.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$(realpath "${1:-$here/build/bin/Kavrel}")"
[ -x "$program" ] || { echo "install-url-protocol: no program at $program" >&2; exit 1; }

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
desktop_name="kavrel-qorkavrel.desktop"

# xdg-open splits Exec at blanks: a program path with blanks is reached
# through a link on a path without them.
exec_path="$program"
if [[ "$exec_path" == *[[:space:]]* ]]; then
  exec_path="$data_home/kavrel/Kavrel"
  if [[ "$exec_path" == *[[:space:]]* ]]; then
    echo "install-url-protocol: $exec_path holds a blank; set XDG_DATA_HOME to a folder without one" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$exec_path")"
  ln -sfn "$program" "$exec_path"
fi

mkdir -p "$data_home/applications"
cat > "$data_home/applications/$desktop_name.new" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kavrel
Comment=Platform video player
Exec=$exec_path %u
MimeType=x-scheme-handler/qorkavrel;
NoDisplay=true
Terminal=false
ENTRY
mv -f "$data_home/applications/$desktop_name.new" "$data_home/applications/$desktop_name"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$data_home/applications" || true
fi
xdg-mime default "$desktop_name" x-scheme-handler/qorkavrel

# The registry file (docs/platform-layer.md): one text line per value, bytes
# outside printable ASCII and "%", "=", "[", "]" written as %XX.
registry="${KAVREL_REGISTRY:-${XDG_CONFIG_HOME:-$HOME/.config}/kavrel/registry}"
encode() {
  local LC_ALL=C text="$1" out="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c="${text:i:1}"
    case "$c" in
      [!\ -~] | " " | "%" | "=" | "[" | "]" | '"') out+="$(printf '%%%02X' "'$c")" ;;
      *) out+="$c" ;;
    esac
  done
  printf '%s' "$out"
}
key='[HKEY_CLASSES_ROOT\qorkavrel\shell\open\command]'
value="\"$(dirname "$program")/Kavrel.exe\" \"%1\""
line="@=1:$(encode "$value")%00"

mkdir -p "$(dirname "$registry")"
chmod 700 "$(dirname "$registry")"
(
  flock -x 9
  {
    if [ -s "$registry" ]; then
      # Every key but this one, as it stands.
      awk -v key="$key" '
        NR == 1 { print; next }
        /^\[/ { skip = (tolower($0) == tolower(key)) }
        !skip { print }' "$registry"
    else
      echo "KAVREL-REGISTRY 1"
    fi
    echo "$key"
    echo "$line"
  } > "$registry.new"
  chmod 600 "$registry.new"
  mv -f "$registry.new" "$registry"
) 9> "$registry.lock"

echo "install-url-protocol: qorkavrel:// opens $exec_path"
