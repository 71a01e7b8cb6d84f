#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data on first use, starts the
# reference data server on loopback and the console against it.
#
# The demo is kept up to date: every start installs the programs just built into the
# demo's program folder (.run/programs, where the console runs from and where updates
# go) and sets the server's update manifest to this build's tag, so no update is
# offered. To try an update, publish one (see docs/UPDATES.md) and keep the manifest:
#
#   cmake -S . -B build-next -G Ninja -DKORVALO_VERSION_TAG=M422UP
#   cmake --build build-next --target korvalo2_svr korvalo_svr korvalo_update
#   build/bin/korvalo_tool pack-update --tag M422UP --secret-key .run/keys/update.key \
#       --out .run/server/korvalo/update/M422UP.exe \
#       build-next/bin/korvalo2_svr build-next/bin/korvalo_svr build-next/bin/korvalo_update
#   printf M422UP > .run/server/korvalo/update/main_n.ini
#   KORVALO_KEEP_MANIFEST=1 ./run.sh
#
# The console then offers "Download"; the update runner installs the new programs
# into .run/programs and the launcher starts the new console. The data server keeps
# running until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
korvalo_install_missing
# Only the programs started here; tests and benchmarks are built by ./test.sh.
korvalo_build korvalo2_svr korvalo_dataserver korvalo_demo korvalo_tool korvalo_update korvalo_svr oasis_agent

RUN_DIR="$PWD/.run"
ROOT="$RUN_DIR/server"
export KORVALO_HOME="$RUN_DIR/home"
PORT="${KORVALO_PORT:-8470}"
BASE="http://127.0.0.1:$PORT/"
PROGRAMS="$RUN_DIR/programs"
KEYS="$RUN_DIR/keys"
mkdir -p "$KORVALO_HOME" "$PROGRAMS"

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
  build/bin/korvalo_demo --root "$ROOT" --pictures "$PICTURES" --keys "$KEYS"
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

# The demo OASIS portal on this server, and the demo's global OASIS address pointing
# at it (the port may differ from start to start), so "OASIS Web LOGIN" works.
build/bin/korvalo_demo --root "$ROOT" --portal --base "$BASE" >/dev/null

# The console's side: the demo account and its update key in account.ini (the key
# pair is made once, in .run/keys, outside the served tree).
build/bin/korvalo_demo --keys "$KEYS" --home "$KORVALO_HOME" --base "$BASE" >/dev/null

# The programs of this build into the program folder, each through a new name and a
# rename (a running program keeps its file).
for program in korvalo2_svr korvalo_svr; do
  cp -p "build/bin/$program" "$PROGRAMS/$program.new"
  mv -f "$PROGRAMS/$program.new" "$PROGRAMS/$program"
done
# The OASIS agent where the console starts it: OASISM/ in the local data folder, so
# "OASIS Web LOGIN", "Prüfung" and the block panel's OASIS button work in the demo.
mkdir -p "$KORVALO_HOME/OASISM"
cp -p build/bin/oasis_agent "$KORVALO_HOME/OASISM/oasis_agent.new"
mv -f "$KORVALO_HOME/OASISM/oasis_agent.new" "$KORVALO_HOME/OASISM/oasis_agent"
if [ "${KORVALO_KEEP_MANIFEST:-0}" != 1 ]; then
  TAG="$(sed -n 's/^KORVALO_VERSION_TAG:[A-Z]*=//p' build/CMakeCache.txt)"
  mkdir -p "$ROOT/korvalo/update"
  printf '%s' "${TAG:-M421UP}" > "$ROOT/korvalo/update/main_n.ini"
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

if [ -x "$PROGRAMS/korvalo2_svr" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. The console needs one; start it under a virtual display:" >&2
    echo "    xvfb-run -a ./run.sh" >&2
    echo "or run it without a window: QT_QPA_PLATFORM=offscreen ./run.sh" >&2
    exit 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    echo "Hinweis: als root gestartet - das OASIS-Portal (eingebetteter Browser) läuft ohne Sandbox."
    echo "(Started as root: the OASIS portal's embedded browser runs without its sandbox; see README.)"
  fi
  code=0
  "$PROGRAMS/korvalo2_svr" || code=$?
  if [ "$code" -eq 10 ]; then
    # The console ended for an update: the runner installs it and the launcher
    # starts the new console, which still needs the server.
    echo "Das Update wird installiert; die Konsole startet danach neu. Der Datenserver läuft weiter bis Ctrl-C."
    echo "(The update is being installed and the console restarts. The data server runs until Ctrl-C.)"
    wait "$SERVER"
  fi
  exit "$code"
else
  echo "Serving until Ctrl-C."
  wait "$SERVER"
fi
