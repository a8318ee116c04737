#!/usr/bin/env bash
# Opens a program's real window on a private Xvfb display, waits until a
# screenshot of the display shows the window drawn, then ends the program
# with SIGTERM, which must close it cleanly (exit status 0).
#
#   window_test.sh [--screen WxH] [--size WxH] [--bars] [--wait-for TEXT]
#                  [--input TOOL COMMANDS --expect LINE...]
#                  [--data-file CHECKER] -- PROGRAM [ARGS...]
#
# --screen: the virtual display's size (default 1024x1200)
# --size:   the window size the program must end up with
# --bars:   the picture must be letterboxed (black bars left and right)
# --wait-for: the program must first print a line containing TEXT
# --input:  once the window is drawn, run TOOL Quillix COMMANDS (real pointer
#           input); then each --expect LINE must appear in the program's output
# --data-file: the program is the game, and SIGTERM must leave its data file
#           behind, as on entering the background; CHECKER (a Python script)
#           is run with "--first FILE" to check what the file holds
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
screen=1024x1200
size=
bars=
wait_for=
input_tool=
input=
expect=()
data_checker=
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --bars) bars=--bars; shift ;;
    --wait-for) wait_for=$2; shift 2 ;;
    --input) input_tool=$2; input=$3; shift 3 ;;
    --expect) expect+=("$2"); shift 2 ;;
    --data-file) data_checker=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "window_test: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "window_test: no program" >&2; exit 2; }

# The system's Python starts fast; a version manager's shim can take seconds.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

tmp=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# A timeout or ^C still takes the X server down with the script.
trap "exit 1" INT TERM

# The server picks a free display number itself, so tests can run in parallel.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -br -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || { echo "window_test: Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"

# Keep the program's data and any sound device out of the way.
export XDG_DATA_HOME="$tmp/data" HOME="$tmp" SDL_AUDIODRIVER=dummy
"$@" >"$tmp/out" 2>"$tmp/err" &
app_pid=$!

# A deadline rather than a number of tries: on a busy machine every try is slow.
ok=
deadline=$((SECONDS + 25))
while [ $SECONDS -lt $deadline ]; do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "window_test: the program ended early"; cat "$tmp/out" "$tmp/err"; exit 1
  fi
  if [ -n "$wait_for" ] && ! grep -qF -- "$wait_for" "$tmp/out"; then
    sleep 0.1
    continue
  fi
  if info=$(xwininfo -name Quillix 2>/dev/null) && grep -q IsViewable <<<"$info"; then
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    if [ -z "$size" ] || [ "${w}x${h}" = "$size" ]; then
      xwd -root -silent >"$tmp/shot.xwd"
      if "$python" "$here/screenshot.py" "$tmp/shot.xwd" "$x" "$y" "$w" "$h" $bars >"$tmp/check" 2>&1; then
        ok=1
        break
      fi
    fi
  fi
  sleep 0.1
done
if [ -z "$ok" ]; then
  echo "window_test: the window never showed a drawn frame within 25 s (last size: ${w:-?}x${h:-?})"
  cat "$tmp/check" "$tmp/out" "$tmp/err" 2>/dev/null
  exit 1
fi
cat "$tmp/check"

if [ -n "$input_tool" ]; then
  # shellcheck disable=SC2086
  "$input_tool" Quillix $input || { echo "window_test: could not send input"; exit 1; }
  missing=("${expect[@]}")
  deadline=$((SECONDS + 10))
  while [ ${#missing[@]} -gt 0 ] && [ $SECONDS -lt $deadline ]; do
    left=()
    for line in "${missing[@]}"; do
      grep -qxF -- "$line" "$tmp/out" || left+=("$line")
    done
    missing=("${left[@]}")
    [ ${#missing[@]} -gt 0 ] && sleep 0.1
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "window_test: missing from the program's output: ${missing[*]}"
    echo "--- output:"; cat "$tmp/out"
    exit 1
  fi
  echo "window_test: input arrived as expected"
fi

kill -TERM "$app_pid"
status=0
deadline=$((SECONDS + 10))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "window_test: SIGTERM did not close the program"; exit 1
fi
wait "$app_pid" || status=$?
app_pid=
if [ "$status" -ne 0 ]; then
  echo "window_test: the program exited with status $status after SIGTERM"; cat "$tmp/err"; exit 1
fi
if [ -n "$data_checker" ]; then
  data_file="$XDG_DATA_HOME/Quillix/quillixData"
  if [ ! -f "$data_file" ]; then
    echo "window_test: SIGTERM left no data file at $data_file"; cat "$tmp/err"; exit 1
  fi
  "$python" "$data_checker" --first "$data_file" || { echo "window_test: the data file is not what the game writes"; exit 1; }
fi
echo "window_test: ok"
