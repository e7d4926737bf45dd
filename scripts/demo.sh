#!/usr/bin/env bash
# Builds the externals and the command-line host, then plays the demo patch script.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEL_NO_WINDOWS=1 scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/host/maxhost --externals build/default/externals demo/demo.maxscript "$@"
