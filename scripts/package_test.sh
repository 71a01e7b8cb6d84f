#!/usr/bin/env bash
# The package step: builds the Debian packages from the build in build/, checks them
# with lintian, installs them on this machine, runs the installed programs (the
# console headless against a demo data server until its start window is up) and
# removes them again. Needs root or sudo; installed korvalo packages are replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
start=$(date +%s)

korvalo_install_missing "${KORVALO_PACKAGE_TOOLS[@]}"
korvalo_build
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

failures=0
checks=0
check_output="$(mktemp)"
check() { # check DESCRIPTION COMMAND...: runs the command; its output shows when it fails
  local what="$1"
  shift
  checks=$((checks + 1))
  if "$@" >"$check_output" 2>&1; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    sed 's/^/     /' "$check_output"
    failures=$((failures + 1))
  fi
}

rm -rf build/packages
cmake --build build --target package
console_deb=(build/packages/korvalo-console_*.deb)
server_deb=(build/packages/korvalo-dataserver_*.deb)
[ -f "${console_deb[0]}" ] && [ -f "${server_deb[0]}" ] || { echo "FAIL: packages not built" >&2; exit 1; }

echo "--- lintian"
check "lintian finds no errors" lintian --fail-on error --display-level '>=warning' \
  "${console_deb[0]}" "${server_deb[0]}"

work="$(mktemp -d)"
server_pid=""
console_pid=""
cleanup() {
  [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wait 2>/dev/null || true
  "${sudo[@]}" apt-get purge -y -qq korvalo-console korvalo-dataserver >/dev/null 2>&1 || true
  rm -rf "$work" "$check_output"
}
trap cleanup EXIT

echo "--- install"
"${sudo[@]}" apt-get purge -y -qq korvalo-console korvalo-dataserver >/dev/null 2>&1 || true
install_packages() { "${sudo[@]}" apt-get install -y -qq "./${console_deb[0]}" "./${server_deb[0]}"; }
if ! install_packages >"$work/install.log" 2>&1; then
  # The dependencies may need a fresh package list.
  "${sudo[@]}" apt-get update -qq
  install_packages >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
fi

echo "--- installed files"
check "korvalo_dataserver --help" korvalo_dataserver --help
check "korvalo_tool --help" korvalo_tool --help
check "korvalo_demo --help" korvalo_demo --help
check "the console in the program folder /usr/lib/korvalo" test -x /usr/lib/korvalo/korvalo2_svr
check "runner and launcher beside it" test -x /usr/lib/korvalo/korvalo_update -a -x /usr/lib/korvalo/korvalo_svr
check "the program folder is marked as the package manager's" test -f /usr/lib/korvalo/package-managed
check "the portal window's library beside the console" test -f /usr/lib/korvalo/libkorvalo_portal_plugin.so
check "the console itself links no browser" \
  bash -c "! readelf -d /usr/lib/korvalo/korvalo2_svr | grep -q WebEngine"
check "the portal window's library finds the browser" \
  bash -c "! ldd /usr/lib/korvalo/libkorvalo_portal_plugin.so | grep -q 'not found'"
check "korvalo2_svr in the path leads there" \
  test "$(readlink -f "$(command -v korvalo2_svr)")" = /usr/lib/korvalo/korvalo2_svr
check "the menu entry is valid" desktop-file-validate /usr/share/applications/de.nordax.korvalo.desktop
check "the menu entry says KORVALO-Spielerschutz" \
  grep -qx 'Name=KORVALO-Spielerschutz' /usr/share/applications/de.nordax.korvalo.desktop
check "the metainfo is valid" appstreamcli validate --no-net /usr/share/metainfo/de.nordax.korvalo.metainfo.xml
check "the icon as SVG" test -s /usr/share/icons/hicolor/scalable/apps/de.nordax.korvalo.svg
for size in 16 24 32 48 64 128 256; do
  check "the icon at ${size}x${size}" test -s "/usr/share/icons/hicolor/${size}x${size}/apps/de.nordax.korvalo.png"
done
for page in korvalo2_svr korvalo_tool korvalo_dataserver korvalo_demo; do
  check "manual page of $page" test -s "/usr/share/man/man1/$page.1.gz"
done
# The handbook F1 opens, and every picture it names beside it.
handbook_complete() {
  local handbook=/usr/share/korvalo/HANDBUCH.md name names
  test -s "$handbook" || { echo "missing: $handbook"; return 1; }
  names="$(grep -o '](screenshots/[^)]*)' "$handbook" | sed 's/^](\(.*\))$/\1/' | sort -u)"
  test -n "$names" || { echo "the handbook names no pictures"; return 1; }
  for name in $names; do
    test -s "/usr/share/korvalo/$name" || { echo "missing: /usr/share/korvalo/$name"; return 1; }
  done
}
check "the handbook with its pictures in /usr/share/korvalo" handbook_complete
check "the system user korvalo" getent passwd korvalo
check "the storage root belongs to korvalo, for nobody else" \
  test "$(stat -c '%U:%G %a' /var/lib/korvalo)" = "korvalo:korvalo 750"
check "/etc/korvalo for the users file" test "$(stat -c '%U:%G %a' /etc/korvalo)" = "root:korvalo 750"
unit=/lib/systemd/system/korvalo-dataserver.service
check "the service's program exists" \
  test -x "$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")"
check "the service's storage root is the package's" grep -q -- '--root /var/lib/korvalo ' "$unit"
check "the service is not enabled" \
  test ! -e /etc/systemd/system/multi-user.target.wants/korvalo-dataserver.service
check "the nginx site is there, not enabled" \
  test -f /etc/nginx/sites-available/korvalo -a ! -e /etc/nginx/sites-enabled/korvalo

echo "--- the installed console against a demo server"
korvalo_demo --root "$work/server" --branches 3 --guests 100 >/dev/null
korvalo_dataserver --root "$work/server" --port 0 >"$work/server.log" 2>&1 &
server_pid=$!
base=""
for _ in $(seq 100); do
  base="$(sed -n 's/^korvalo_dataserver listening on //p' "$work/server.log")"
  [ -n "$base" ] && break
  sleep 0.1
done
check "the installed data server listens" test -n "$base"

# console_up USER NAME: starts the installed console as USER with a data folder of
# its own, waits until its start window is up (it has fetched the OASIS field map, its
# last step before it shows, and answers --bring-to-front), then ends it. Fails when
# the console did not come up or asked for an update.
console_up() {
  local user="$1" name="$2"
  local home="$work/home-$name"
  korvalo_demo --keys "$work/keys" --home "$home" --base "$base" >/dev/null
  chmod 0755 "$work"
  "${sudo[@]}" chown -R "$user" "$home"
  local before
  before="$(wc -l <"$work/server.log")"
  local run=("${sudo[@]}" setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups
    env "KORVALO_HOME=$home" "KORVALO_INSTANCE=korvalo-package-test-$name" QT_QPA_PLATFORM=offscreen
    "XDG_RUNTIME_DIR=$home")
  "${run[@]}" korvalo2_svr >"$work/console-$name.log" 2>&1 &
  console_pid=$!
  local up=no
  for _ in $(seq 300); do
    if tail -n +"$((before + 1))" "$work/server.log" | grep -q 'GET /korvalo/oasis2.ini' &&
      "${run[@]}" korvalo2_svr --bring-to-front 2>/dev/null; then
      up=yes
      break
    fi
    kill -0 "$console_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill "$console_pid" 2>/dev/null || true
  wait "$console_pid" 2>/dev/null || true
  console_pid=""
  # A console ended by a signal leaves its instance socket behind.
  "${sudo[@]}" rm -f "${TMPDIR:-/tmp}/korvalo-package-test-$name"
  echo "start window up: $up"
  cat "$work/console-$name.log"
  [ "$up" = yes ] && ! tail -n +"$((before + 1))" "$work/server.log" | grep 'main_n.ini'
}
check "the console (as root) is up without asking for an update" console_up root root
# Without the package's marker a program folder the user may not write to says the
# same: updates come from the package manager.
"${sudo[@]}" mv /usr/lib/korvalo/package-managed "$work/package-managed"
check "the console (as a user, no marker) is up without asking for an update" console_up nobody user
"${sudo[@]}" mv "$work/package-managed" /usr/lib/korvalo/package-managed
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
server_pid=""

echo "--- remove"
check "the packages are removed" "${sudo[@]}" apt-get purge -y -qq korvalo-console korvalo-dataserver
check "nothing of them is left" \
  test ! -e /usr/lib/korvalo -a ! -e /usr/bin/korvalo_dataserver -a ! -e /usr/bin/korvalo2_svr \
  -a ! -e /lib/systemd/system/korvalo-dataserver.service -a ! -e /etc/nginx/sites-available/korvalo

echo "Package step: $((checks - failures)) of $checks checks passed in $(($(date +%s) - start)) s"
[ "$failures" -eq 0 ]
