#!/bin/sh
# Installs what is missing, builds everything (tests, benchmarks) and runs every test.
# BUILD names the build folder; SANITIZE=1 builds with ASan and UBSan.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD=${BUILD:-build}
SANITIZE=${SANITIZE:-0}
if [ "$SANITIZE" = 1 ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZD_SANITIZE=ON -DZD_BUILD_BENCH=OFF -DZD_BUILD_GUI=OFF >/dev/null
else
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2
cd "$BUILD"
ctest --output-on-failure -j2 --timeout 600
