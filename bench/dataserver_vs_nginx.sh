#!/usr/bin/env bash
# Static reads: korvalo_dataserver against nginx serving the same 2 KB file from the
# same machine, one after the other in one run (wrk -t2 -c32 -d10s on loopback).
# Prints both figures and the ratio. Skips nginx with a message when it is missing.
#
# usage: bench/dataserver_vs_nginx.sh [path/to/korvalo_dataserver] [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="${1:-$here/../build/bin/korvalo_dataserver}"
seconds="${2:-10}"
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk): skipped"; exit 0; }
[ -x "$server" ] || { echo "no server program at $server (build korvalo_dataserver first)"; exit 1; }

work="$(mktemp -d)"
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/root/korvalo/DATA/acc"
echo "K4711---acc" > "$work/root/accounts.ini"
head -c 2048 /dev/urandom | base64 -w 0 | head -c 2048 > "$work/root/korvalo/bench2k.ini"
chmod -R a+rX "$work/root"

requests_per_second() {
  wrk -t2 -c32 -d"${seconds}s" "$1" | awk '/Requests\/sec/ {print $2}'
}

"$server" --root "$work/root" --port 0 > "$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on" "$work/server.log" && break; sleep 0.05; done
port="$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\)\/.*/\1/p' "$work/server.log" | head -1)"
ours="$(requests_per_second "http://127.0.0.1:$port/korvalo/bench2k.ini")"
kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true; pids=()
echo "korvalo_dataserver: $ours requests/s"

nginx_bin="$(command -v nginx || true)"
[ -z "$nginx_bin" ] && [ -x /usr/sbin/nginx ] && nginx_bin=/usr/sbin/nginx
if [ -z "$nginx_bin" ]; then
  echo "nginx is not installed (apt-get install nginx-light): no comparison"
  exit 0
fi
nport=$((20000 + RANDOM % 20000))
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat > "$work/nginx.conf" <<EOF
$user_line
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  # Both servers log every request, nginx with its default format.
  access_log $work/nginx-access.log;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$nport;
    root $work/root;
  }
}
EOF
"$nginx_bin" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
pids+=($!)
for _ in $(seq 100); do (echo > /dev/tcp/127.0.0.1/$nport) 2>/dev/null && break; sleep 0.05; done
theirs="$(requests_per_second "http://127.0.0.1:$nport/korvalo/bench2k.ini")"
echo "nginx:              $theirs requests/s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "ratio:              %.2f\n", a / b }'
