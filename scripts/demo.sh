#!/usr/bin/env bash
# Builds the externals and the demo program, then plays the demo patch script.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEL_NO_WINDOWS=1 scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/demo/artnet-demo --externals build/default/externals demo/demo.maxscript "$@"
