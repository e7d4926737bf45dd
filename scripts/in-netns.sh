#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with only loopback up, so
# whatever the tests send cannot leave the machine and two runs that both bind
# UDP port 6454 never meet. As root it makes the namespace directly; otherwise
# inside a user namespace of its own, where the kernel allows one.
#
# Where no namespace can be made it stops with an error: some tests send
# broadcasts or rely on unicast reaching only loopback, and in the machine's own
# namespace such a packet could leave it.
set -euo pipefail
for how in "-n" "-r -n"; do
  # shellcheck disable=SC2086 # $how is two words on purpose
  if unshare $how true 2>/dev/null; then
    exec unshare $how bash -c 'ip link set lo up && exec "$@"' in-netns "$@"
  fi
done
echo "in-netns: cannot create a private network namespace here (unshare -n failed, also in a" \
     "user namespace); not running \"$*\" in the machine's own namespace. Run as root." >&2
exit 1
