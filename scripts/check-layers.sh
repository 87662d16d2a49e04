#!/bin/sh
# Checks that no library includes a library above it. The order, lowest first:
#   core, audio, disc, scsi, emulator, burn, rip, player, then ui and cli on top.
# burn, rip and player stand side by side above the emulator's rank only in that none of them
# may include another: each is a separate job family. ui and cli may include everything.
# Prints every offending include as FILE:LINE and exits 1 when there is one.
set -eu
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    core) echo 0 ;; audio) echo 1 ;; disc) echo 2 ;; scsi) echo 3 ;; emulator) echo 4 ;;
    burn) echo 5 ;; rip) echo 5 ;; player) echo 5 ;; ui) echo 9 ;; cli) echo 9 ;;
    *) echo "" ;;
  esac
}

status=0
for lib in core audio disc scsi emulator burn rip player; do
  [ -d "$lib" ] || continue
  own=$(rank "$lib")
  # Every quoted include whose first path part names a library.
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z]+/' "$lib" --include='*.h' --include='*.cpp' |
  while IFS= read -r line; do
    target=$(printf '%s\n' "$line" | sed -E 's/^[^"]*"([a-z]+)\/.*/\1/')
    other=$(rank "$target")
    [ -n "$other" ] || continue
    [ "$target" = "$lib" ] && continue
    if [ "$other" -ge "$own" ]; then
      echo "${line%%:[[:space:]]#*}: $lib includes $target, which is not below it" | cut -c1-200
      echo x >&3
    fi
  done 3>>"${TMPDIR:-/tmp}/zd-layers.$$"
done
if [ -s "${TMPDIR:-/tmp}/zd-layers.$$" ]; then status=1; fi
rm -f "${TMPDIR:-/tmp}/zd-layers.$$"
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
