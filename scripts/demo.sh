#!/bin/sh
# The main job on any machine: a small layout made from tones the program generates itself is
# burned with CD-TEXT to the emulated recorder, which writes the disc as a BIN/CUE image; the
# image is then read back as a disc.
# Usage: scripts/demo.sh PATH/TO/zudevadud-cli
set -eu
CLI=$(realpath "$1")
DEMO=$(realpath -m "$(dirname "$CLI")/../demo")
mkdir -p "$DEMO"
cd "$DEMO"

"$CLI" --version
# The emulated recorder writes its images here, and plays the last one back.
"$CLI" settings set Misc/ImageRecorder 1
"$CLI" settings set Misc/ImageDir "$DEMO/images"

echo "== Making the layout"
"$CLI" tone -o "First Light.wav" --seconds 20 --hz 440 >/dev/null
"$CLI" tone -o "Low Mono.wav" --seconds 15 --hz 220 --rate 22050 --channels 1 >/dev/null
if command -v lame >/dev/null 2>&1; then
  "$CLI" tone -o high.wav --seconds 12 --hz 880 --rate 48000 >/dev/null
  lame --quiet --resample 48 -b 160 --tt "High Tone" --ta "Zudevadud Band" high.wav "High Tone.mp3"
  rm -f high.wav
fi
"$CLI" layout *.wav *.mp3 --save layout.m3u 2>/dev/null || "$CLI" layout *.wav --save layout.m3u

echo "== Burning it with CD-TEXT to the emulated recorder"
"$CLI" burn --cd-text --title "Zudevadud Demo" --artist "Zudevadud" --speed max layout.m3u

echo "== The disc now in the emulated drive"
"$CLI" toc
IMAGE=$(ls -t "$DEMO"/images/*.cue 2>/dev/null | head -n 1)
if [ -n "$IMAGE" ]; then
  echo "== The image files"
  ls -l "$(dirname "$IMAGE")"
  echo "== $IMAGE"
  cat "$IMAGE"
fi
