# Shared by run.sh and test.sh: install what is missing, configure and build.
# shellcheck shell=bash

KORVALO_PACKAGES=(
  cmake make g++ pkg-config
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsodium-dev libbenchmark-dev
  fonts-dejavu-core poppler-utils xauth
)

korvalo_install_missing() {
  local missing=()
  local p
  for p in "${KORVALO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then
      sudo=(sudo)
    else
      echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

korvalo_build() {
  local jobs="${KORVALO_JOBS:-2}"
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build build -j"$jobs"
}
