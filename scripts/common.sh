# Shared by run.sh and test.sh: install what is missing, configure and build.
# shellcheck shell=bash

KORVALO_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
  qt6-webengine-dev libqt6webenginecore6-bin
  libcurl4-openssl-dev libboost-dev libsodium-dev libarchive-dev libbenchmark-dev
  nginx-light openssl
  fonts-dejavu-core poppler-utils xauth
  librsvg2-bin
  clang-format python3
)

# What the package step (scripts/package_test.sh) needs besides: shlibdeps, lintian,
# and the validators of the menu entry and the metainfo.
KORVALO_PACKAGE_TOOLS=(dpkg-dev lintian desktop-file-utils appstream)

# korvalo_install_missing [packages...]: installs those of the packages (all of
# KORVALO_PACKAGES when none are given) that are missing.
korvalo_install_missing() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${KORVALO_PACKAGES[@]}")
  local missing=()
  local p
  for p in "${wanted[@]}"; do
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

# korvalo_configure <dir> [cmake options...]: a build folder with Ninja and ccache
# when they are installed (an existing folder keeps its generator).
korvalo_configure() {
  local dir="$1"
  shift
  [ -f "$dir/CMakeCache.txt" ] && return 0
  local args=(-S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  command -v ninja >/dev/null && args+=(-G Ninja)
  command -v ccache >/dev/null && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake "${args[@]}" "$@"
}

# korvalo_build [targets...]: builds the given targets (all when none) into build/.
korvalo_build() {
  local jobs="${KORVALO_JOBS:-2}"
  # Paths in the cache key relative to the tree, so clones share their objects.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  korvalo_configure build
  local targets=()
  local t
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build -j"$jobs" "${targets[@]}"
}

# korvalo_build_sanitized [targets...]: the same tree built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (-O1 keeps it fast enough; every report
# is fatal).
korvalo_build_sanitized() {
  local jobs="${KORVALO_JOBS:-2}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  local flags="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
  korvalo_configure build-asan -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
  local targets=()
  local t
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build build-asan -j"$jobs" "${targets[@]}"
}

# korvalo_test_sanitized [ctest options...]: runs the tests of build-asan/; the first
# report of either sanitizer ends the test that made it.
korvalo_test_sanitized() {
  (
    cd build-asan
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ctest --output-on-failure -j"${KORVALO_JOBS:-2}" "$@"
  )
}

# korvalo_check_format: every C++ file of the tree is as clang-format (the tree's
# .clang-format) writes it; names the files that are not.
korvalo_check_format() {
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h')
  else
    files=$(find . -path ./build -prune -o -path ./build-asan -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
  fi
  # shellcheck disable=SC2086
  if ! clang-format --dry-run -Werror $files; then
    echo "These files are not formatted: run clang-format -i on them." >&2
    return 1
  fi
}
