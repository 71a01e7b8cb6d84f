#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data on first use, starts the
# reference data server on loopback and the console against it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
korvalo_install_missing
# Only the programs started here; tests and benchmarks are built by ./test.sh.
korvalo_build korvalo2_svr korvalo_dataserver korvalo_demo

RUN_DIR="$PWD/.run"
ROOT="$RUN_DIR/server"
export KORVALO_HOME="$RUN_DIR/home"
PORT="${KORVALO_PORT:-8470}"
BASE="http://127.0.0.1:$PORT/"
mkdir -p "$KORVALO_HOME"

# One console per data folder: a console already running on this folder comes to
# the front, and nothing else is started.
KORVALO_INSTANCE="korvalo-$(printf '%s' "$KORVALO_HOME" | cksum | cut -d' ' -f1)"
export KORVALO_INSTANCE
if build/bin/korvalo2_svr --bring-to-front 2>/dev/null; then
  echo "KORVALO läuft bereits für den Datenordner $KORVALO_HOME - das Fenster wurde nach vorn geholt."
  echo "(KORVALO is already running for this data folder; its window was brought to the front.)"
  exit 0
fi

PICTURES="$RUN_DIR/pictures"
if [ ! -f "$ROOT/accounts.ini" ]; then
  echo "Creating the demo data in $ROOT ..."
  rm -rf "$PICTURES"
  build/bin/korvalo_demo --root "$ROOT" --pictures "$PICTURES"
elif [ -z "$(ls -A "$PICTURES" 2>/dev/null)" ]; then
  # Demo data made before the pictures: the same demo (default seed, the day it was
  # made) once more into a scratch folder, for its pictures only.
  echo "Creating the guest pictures in $PICTURES ..."
  DEMO_DAY="$(date -r "$ROOT/accounts.ini" +%d.%m.%Y)"
  SCRATCH="$(mktemp -d)"
  build/bin/korvalo_demo --root "$SCRATCH/root" --today "$DEMO_DAY" --pictures "$PICTURES" >/dev/null
  rm -rf "$SCRATCH"
fi

# The console shows the guest pictures from that folder ([start] GpicP in svr.ini),
# unless svr.ini names a folder already.
SVR_INI="$KORVALO_HOME/svr.ini"
if ! grep -qi '^GpicP=' "$SVR_INI" 2>/dev/null; then
  GPICP_LINE="$(printf 'GpicP=%s' "$PICTURES" | iconv -f UTF-8 -t WINDOWS-1252 2>/dev/null || printf 'GpicP=%s' "$PICTURES")"
  if grep -qi '^\[start\]' "$SVR_INI" 2>/dev/null; then
    awk -v line="$GPICP_LINE" '{ print } !done && tolower($0) ~ /^\[start\]\r?$/ { printf "%s\r\n", line; done = 1 }' \
      "$SVR_INI" > "$SVR_INI.new" && mv "$SVR_INI.new" "$SVR_INI"
  else
    if [ -s "$SVR_INI" ] && [ -n "$(tail -c 1 "$SVR_INI")" ]; then printf '\r\n' >> "$SVR_INI"; fi
    printf '[start]\r\n%s\r\n' "$GPICP_LINE" >> "$SVR_INI"
  fi
fi

build/bin/korvalo_dataserver --root "$ROOT" --listen 127.0.0.1 --port "$PORT" &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true' EXIT
sleep 0.5
if ! kill -0 "$SERVER" 2>/dev/null; then
  echo "The data server did not start (is port $PORT in use? set KORVALO_PORT)." >&2
  exit 1
fi

echo "Data server: $BASE   demo account: K4711, folder demo"

if [ -x build/bin/korvalo2_svr ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. The console needs one; start it under a virtual display:" >&2
    echo "    xvfb-run -a ./run.sh" >&2
    echo "or run it without a window: QT_QPA_PLATFORM=offscreen ./run.sh" >&2
    exit 1
  fi
  build/bin/korvalo2_svr --base "$BASE" --account K4711 --folder demo
else
  echo "Serving until Ctrl-C."
  wait "$SERVER"
fi
