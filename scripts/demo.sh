#!/bin/sh
# The main job of the command-line program on this machine: what it knows of its settings.
# Usage: scripts/demo.sh PATH/TO/zudevadud-cli
set -eu
CLI=$1
"$CLI" --version
echo
"$CLI" settings
