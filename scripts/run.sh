#!/bin/sh
# Installs what is missing, builds the program and runs its main job.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target zudevadud-cli zd_data
exec ./scripts/demo.sh "$BUILD/bin/zudevadud-cli"
