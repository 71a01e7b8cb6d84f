#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
korvalo_install_missing
korvalo_check_format
python3 scripts/check_layers.py
korvalo_build
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"${KORVALO_JOBS:-2}" "$@"
