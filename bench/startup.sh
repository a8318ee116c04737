#!/usr/bin/env bash
# Start-up figures of the built program under a private Xvfb display: time
# from exec to the window mapped and to its first drawn frame (best and median
# of several runs), resident memory after 5 s at the menu, and the CPU it
# uses while the menu stands still.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]     (default build/release, 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${2:-5}
program=$build/bin/Quillix
[ -x "$program" ] || { echo "startup: $program not built (cmake --build $build --target Quillix)" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# A timeout or ^C still takes the X server down with the script.
trap "exit 1" INT TERM

cc -O2 -o "$tmp/first_frame" "$root/bench/tools/first_frame.c" -lX11

Xvfb -displayfd 3 -screen 0 1024x1200x24 -br -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$tmp/display")"
export XDG_DATA_HOME="$tmp/data" HOME="$tmp"

# Warm the file cache (fonts, libraries) once, as a second launch would be.
"$tmp/first_frame" --settle 0 --idle 0 "$program" >/dev/null

: >"$tmp/runs"
for i in $(seq "$runs"); do
  settle=0 idle=0
  # Memory and idle CPU from the last run only: they do not vary.
  [ "$i" -eq "$runs" ] && settle=5 idle=5
  "$tmp/first_frame" --settle $settle --idle $idle "$program" >>"$tmp/runs"
done

python3 - "$tmp/runs" <<'PY'
import statistics, sys
rows = [dict(f.split("=") for f in line.split()) for line in open(sys.argv[1]) if line.strip()]
mapped = sorted(float(r["mapped_ms"]) for r in rows)
frame = sorted(float(r["first_frame_ms"]) for r in rows)
last = rows[-1]
print(f"exec to window mapped: best {mapped[0]:.1f} ms, median {statistics.median(mapped):.1f} ms")
print(f"exec to first frame:   best {frame[0]:.1f} ms, median {statistics.median(frame):.1f} ms (aim <= 100 ms)")
print(f"resident memory after 5 s at the menu: {int(last['rss_kib']) / 1024:.1f} MiB (aim <= 32 MiB)")
print(f"CPU while the menu stands still (5 s): {float(last['idle_cpu_percent']):.2f} % of a core (aim ~0)")
print(f"exit status after SIGTERM: {last['exit']}")
PY
