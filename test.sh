#!/usr/bin/env bash
# Sets Quorvel up (see setup.sh) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh
cd build
ctest --output-on-failure --timeout 300 -j "$(nproc)"
