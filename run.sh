#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data on first use, starts the
# reference data server on loopback and the console against it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
korvalo_install_missing
korvalo_build

RUN_DIR="$PWD/.run"
ROOT="$RUN_DIR/server"
export KORVALO_HOME="$RUN_DIR/home"
PORT="${KORVALO_PORT:-8470}"
BASE="http://127.0.0.1:$PORT/"
mkdir -p "$KORVALO_HOME"

if [ ! -f "$ROOT/accounts.ini" ]; then
  echo "Creating the demo data in $ROOT ..."
  build/bin/korvalo_demo --root "$ROOT"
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
