#!/bin/sh
# Installs the Debian packages this project builds and tests with. Idempotent: when everything
# is already there it prints nothing and touches nothing.
set -eu

PACKAGES="
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtag1-dev qt6-base-dev libasound2-dev
  libmpg123-dev mpg123 lame sox twolame ffmpeg
  libcdio-dev libcdio-utils libdiscid-dev
  xvfb xauth xdotool x11-apps
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
