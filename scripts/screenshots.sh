#!/bin/sh
# Takes the screenshots in docs/screenshots/: the main window with a small layout, run under a
# virtual X server. Needs a build (./scripts/run.sh or ./scripts/test.sh made one in build/).
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build}/bin" && pwd)
out=$(pwd)/docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small album: tones encoded with their tags.
mkdir -p "$work/config" "$work/Album"
set -- "Opening Theme:42:330" "Night Drive:187:392" "Harbour Lights:224:440" "Last Call:151:494"
n=1
for track in "$@"; do
  title=${track%%:*}; rest=${track#*:}; seconds=${rest%%:*}; hz=${rest#*:}
  "$bin/zudevadud-cli" tone -o "$work/t.wav" --seconds "$seconds" --hz "$hz" >/dev/null
  lame --quiet --resample 44.1 -b 128 --tt "$title" --ta "The Example Band" --tl "Sample Album" --tn $n \
    "$work/t.wav" "$work/Album/0$n $title.mp3"
  n=$((n + 1))
done
rm -f "$work/t.wav"
printf '[Window]\nx=0\ny=0\nwidth=1000\nheight=620\n' > "$work/config/Zudevadud.ini"

cat > "$work/shoot.sh" <<EOF
#!/bin/sh
ZUDEVADUD_CONFIG_DIR="$work/config" "$bin/zudevadud" "$work/Album" &
pid=\$!
window=""
for i in \$(seq 150); do
  window=\$(xdotool search --name "^Zudevadud - " 2>/dev/null | head -1)
  [ -n "\$window" ] && break
  sleep 0.2
done
sleep 3
"$bin/zd-screengrab" "$out/main-window.png" \$window
kill \$pid
EOF
xvfb-run -a -s "-screen 0 1280x800x24" sh "$work/shoot.sh"
# The burning dialog's pages, from real burns to the emulated recorder, drawn off screen.
"$bin/zd-window-shots" "$out" "$work/Album"
rm -f "$out/main-window-after-burn.png"
echo "written: $(ls "$out"/*.png | tr '\n' ' ')"
