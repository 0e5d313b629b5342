#!/usr/bin/env bash
# Sets Quorvel up (see setup.sh) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./setup.sh
cd build
# Half a test run is spent waiting on real servers, sockets and child processes, not computing:
# two tests to a core keep the cores busy.
ctest --output-on-failure --timeout 300 -j "$(($(nproc) * 2))"
