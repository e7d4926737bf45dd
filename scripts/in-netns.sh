#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with only loopback up, so
# whatever the tests send cannot leave the machine and two runs that both bind
# UDP port 6454 never meet. Falls back to the current namespace (loopback only is
# then the tests' own rule) where namespaces cannot be made.
set -euo pipefail
if unshare -n true 2>/dev/null; then
  exec unshare -n bash -c 'ip link set lo up && exec "$@"' in-netns "$@"
fi
echo "in-netns: cannot create a network namespace here; running in the current one" >&2
exec "$@"
