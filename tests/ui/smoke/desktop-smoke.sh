#!/bin/sh
# Starts the real desktop program under a virtual X server with a WAV file named on its command
# line, waits for its window, and ends it through its own File > Exit, answering No to the
# question about the modified layout. Passes when the program exits with status 0 and has
# written its settings. Exits 77 (skipped) where no virtual X server or xdotool is installed.
# Usage: desktop-smoke.sh BIN_DIR
set -u
bin=$1
command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 || { echo "skipped: xvfb-run or xdotool missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
"$bin/zudevadud-cli" tone -o "$work/tone.wav" --seconds 2 >/dev/null || exit 1

cat > "$work/drive.sh" <<EOF
#!/bin/sh
# Runs inside the virtual X server.
ZUDEVADUD_CONFIG_DIR="$work/config" "$bin/zudevadud" "$work/tone.wav" &
pid=\$!
window=""
for i in \$(seq 150); do
  window=\$(xdotool search --name "^Zudevadud - \\\\[New CD Layout\\\\]\$" 2>/dev/null | head -1)
  [ -n "\$window" ] && break
  sleep 0.2
done
if [ -z "\$window" ]; then echo "no window appeared"; kill \$pid; exit 1; fi
sleep 1
"$bin/zd-screengrab" "$work/window.png" || true
# Waits until the settings file is written, answering the save question with No meanwhile.
xdotool windowfocus --sync \$window
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers e
for i in \$(seq 50); do
  kill -0 \$pid 2>/dev/null || break
  sleep 0.3
  xdotool key --clearmodifiers n
done
if kill -0 \$pid 2>/dev/null; then echo "the program did not exit"; kill \$pid; exit 1; fi
wait \$pid
EOF

timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" sh "$work/drive.sh"
status=$?
if [ $status -ne 0 ]; then echo "the program ended with status $status"; exit 1; fi
grep -q "^width=" "$work/config/Zudevadud.ini" 2>/dev/null || { echo "no settings were written"; exit 1; }
echo "the program started, showed its window and exited cleanly"
