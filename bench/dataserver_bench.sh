#!/usr/bin/env bash
# Load and timing figures of korvalo_dataserver, all on loopback:
#   - 16 parallel GETs of a 65 MB guest file: the server's peak memory
#   - 200 slow-header connections while 100 normal GETs run: their latency
#   - 1,000 simultaneous connects: how many are served, how fast
#   - 8 writers x 500 lines appended to a 65 MB guest file: lines per second
#   - with --users: 8 writers x 500 lines appended with checked credentials: lines per second
#   - with --users: 40 clients sending wrong passwords while a checked client appends:
#     the append latency
#   - "branches" only: BRANCHES branch files of 5 guests (default 20,000), then 8
#     writers x 500 lines spread over them: lines per second when no two lines share
#     a file
#   - "delete" only: deletes of guests one after the other on a branch file of GUESTS
#     guests (100,001 make 65 MB), each beside its floor `cp FILE COPY && sync COPY`
#
# usage: bench/dataserver_bench.sh [path/to/korvalo_dataserver [flood]]   (default build/bin/)
#        bench/dataserver_bench.sh path/to/korvalo_dataserver delete [GUESTS [COUNT]]
#        bench/dataserver_bench.sh path/to/korvalo_dataserver branches [BRANCHES]
#        with "flood" only the password flood runs, with "delete" only the deletes
#        (default 100,001 guests, 20 deletes)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="${1:-$here/../build/bin/korvalo_dataserver}"
command -v python3 >/dev/null || { echo "python3 is needed for the load client"; exit 0; }
[ -x "$server" ] || { echo "no server program at $server (build korvalo_dataserver first)"; exit 1; }

work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A root with one account, a 2 KB file and a 65 MB guest file of record lines.
make_root() {
  rm -rf "$work/root"
  mkdir -p "$work/root/korvalo/DATA/acc/data"
  echo "K4711---acc" > "$work/root/accounts.ini"
  head -c 2048 /dev/urandom | base64 -w 0 | head -c 2048 > "$work/root/korvalo/bench2k.ini"
  python3 - "$work/root/korvalo/DATA/acc/data" <<'EOF'
import sys
line = ("1-2-3" + "---70-65-66-67-68-69-70-71" * 15 + "\r\n").encode()
block = line * 1000
with open(sys.argv[1] + "/BIG01.ini", "wb") as f:
    while f.tell() < 65 * 1000 * 1000:
        f.write(block)
with open(sys.argv[1] + "/AB12C.ini", "wb") as f:
    while f.tell() < 65 * 1000 * 1000:
        f.write(block)
EOF
}

start_server() {
  "$server" --root "$work/root" --port 0 "$@" > "$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$work/log" 2>/dev/null && break
    sleep 0.05
  done
  port="$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\)\/.*/\1/p' "$work/log" | head -1)"
  [ -n "$port" ] || { echo "the server did not start"; cat "$work/log"; exit 1; }
}

stop_server() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

flood() {
  printf 'zentrale:%s\n' "$(echo Kennwort | "$server" --hash-password)" > "$work/users"
  start_server --users "$work/users"
  python3 "$here/dataserver_load.py" "$port" flood zentrale Kennwort 20
  stop_server
}

checked_appends() {
  printf 'zentrale:%s\n' "$(echo Kennwort | "$server" --hash-password)" > "$work/users"
  start_server --users "$work/users"
  python3 "$here/dataserver_load.py" "$port" appends zentrale Kennwort
  stop_server
}

deletes() {
  local guests="${1:-100001}" count="${2:-20}"
  rm -rf "$work/root"
  mkdir -p "$work/root/korvalo/DATA/acc/data"
  echo "K4711---acc" > "$work/root/accounts.ini"
  python3 "$here/dataserver_load.py" "$work/root/korvalo/DATA/acc/data/DL001.ini" branch "$guests"
  sync "$work/root/korvalo/DATA/acc/data/DL001.ini"
  start_server
  python3 "$here/dataserver_load.py" "$port" deletes "$work/root/korvalo/DATA/acc/data/DL001.ini" DL001 "$count"
  stop_server
}

echo "server: $server"
if [ "${2:-}" = branches ]; then
  mkdir -p "$work/root/korvalo/DATA/acc/data"
  echo "K4711---acc" > "$work/root/accounts.ini"
  python3 "$here/dataserver_load.py" "$work/root/korvalo/DATA/acc/data" branches "${3:-20000}" 5
  sync -f "$work/root/korvalo/DATA/acc/data"
  echo "branch files: $(find "$work/root/korvalo/DATA/acc/data" -name '[0-9]*.ini' | wc -l)"
  start_server
  python3 "$here/dataserver_load.py" "$port" spread "${3:-20000}"
  stop_server
  exit 0
fi
if [ "${2:-}" = delete ]; then
  deletes "${3:-}" "${4:-}"
  exit 0
fi
if [ "${2:-}" = flood ]; then
  mkdir -p "$work/root/korvalo/DATA/acc/data"
  echo "K4711---acc" > "$work/root/accounts.ini"
  flood
  exit 0
fi
make_root
start_server
python3 "$here/dataserver_load.py" "$port" big "$pid"
python3 "$here/dataserver_load.py" "$port" slow
stop_server
start_server
python3 "$here/dataserver_load.py" "$port" connects
python3 "$here/dataserver_load.py" "$port" appends
stop_server
lines="$(wc -l < "$work/root/korvalo/DATA/acc/data/AB12C.ini")"
echo "guest file after the appends: $lines lines"
checked_appends
flood
