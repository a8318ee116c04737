#!/usr/bin/env bash
# Figures of the built program under a private Xvfb display, side by side
# with a peer arithmetic game (TuxMath, Debian's tuxmath, a different game
# used only as a yardstick) where they apply, in one run:
#
# - start-up (bench/tools/first_frame.c): exec to the window mapped and to
#   its first drawn frame (best and median of RUNS runs), then, in the last
#   run, resident memory after 5 s at the first screen and the CPU and the
#   wakeups (voluntary context switches over all threads) while it stands
#   still for 5 s; the same for the peer;
# - a whole session through the real window (bench/tools/session.py): the
#   menu, how to play from it scrolled to its end, a round left alone, the
#   pause menu and how to play from it, a whole game to its game-over panel,
#   the dashboard, the menu again, then GAMES games started and left; with
#   resident memory at each screen and the largest over the session, wakeups
#   and CPU during the round and at the still menu after the games, and the
#   delay from a tap to the first sample of its click;
# - in the same session, the frames presented during each animated transition
#   (bench/tools/frame_times.c, preloaded into the program, stamps each one):
#   how many, and the median, 95th percentile and largest gap between them,
#   against the aim of a steady 60 Hz; and whether presses open the audio
#   device once the sound is switched off in the pause menu.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]     (default build/release, 5 runs)
#
# GAMES=N sets how many games are started and left (default 50); PEER=0 leaves
# the peer out; STARTUP=0 leaves out the start-up runs and the peer and plays
# the session only (with GAMES=5, about four minutes). FRAMES=DIR keeps the
# raw frame records and the taps there. Run as root, the script installs
# tuxmath when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${2:-5}
games=${GAMES:-50}
program=$build/bin/Quillix
[ -x "$program" ] || { echo "startup: $program not built (cmake --build $build --target Quillix)" >&2; exit 1; }
# The system's Python: a version manager's shim can take seconds to start.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

startup_runs=${STARTUP:-1}
peer=
peer_title="Tux, of Math Command"
if [ "${PEER:-1}" != 0 ] && [ "$startup_runs" != 0 ]; then
  peer=$(command -v tuxmath || true)
  [ -z "$peer" ] && [ -x /usr/games/tuxmath ] && peer=/usr/games/tuxmath
  if [ -z "$peer" ] && [ "$(id -u)" -eq 0 ]; then
    echo "startup: installing the peer (tuxmath)" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends tuxmath >/dev/null 2>&1 \
      || { apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends tuxmath >/dev/null 2>&1; } || true
    [ -x /usr/games/tuxmath ] && peer=/usr/games/tuxmath
  fi
  [ -z "$peer" ] && echo "startup: no tuxmath (run as root to install it); the peer is left out" >&2
fi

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

cc -O2 -I"$root/tools" -o "$tmp/first_frame" "$root/bench/tools/first_frame.c" "$root/tools/x11_window.c" -lX11
sdl_flags=$(pkg-config --cflags sdl2 2>/dev/null || echo -I/usr/include/SDL2)
# shellcheck disable=SC2086
cc -O2 -shared -fPIC $sdl_flags -o "$tmp/frame_times.so" "$root/bench/tools/frame_times.c" -ldl
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

Xvfb -displayfd 3 -screen 0 1024x1200x24 -br -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
# A loaded machine can take seconds to start it.
for _ in $(seq 400); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
[ -s "$tmp/display" ] || { echo "startup: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
export XDG_DATA_HOME="$tmp/data" HOME="$tmp"
# Start-up runs touch no sound card: SDL's dummy driver for both programs.
export SDL_AUDIODRIVER=dummy

# $1: label, $2: window title, then the command. Warms the file cache (fonts,
# libraries) once, as a second launch would be, then times RUNS launches.
startup() {
  local label=$1 title=$2
  shift 2
  "$tmp/first_frame" --name "$title" --settle 0 --idle 0 "$@" >/dev/null 2>&1 || true
  : >"$tmp/$label.runs"
  for i in $(seq "$runs"); do
    local settle=0 idle=0
    # Memory, CPU and wakeups from the last run only: they do not vary.
    [ "$i" -eq "$runs" ] && settle=5 idle=5
    "$tmp/first_frame" --name "$title" --settle $settle --idle $idle "$@" >>"$tmp/$label.runs" 2>"$tmp/$label.err" \
      || { echo "startup: $label run $i failed: $(cat "$tmp/$label.err")" >&2; exit 1; }
  done
}

if [ "$startup_runs" != 0 ]; then
  startup quillix Quillix "$program"
  [ -n "$peer" ] && startup peer "$peer_title" "$peer" --windowed
fi
echo "startup: playing a session through the window (a few minutes)" >&2
unset SDL_AUDIODRIVER
record=()
[ -n "${FRAMES:-}" ] && record=(--record "$FRAMES")
"$python" "$root/bench/tools/session.py" --games "$games" --frames "$tmp/frame_times.so" "${record[@]}" "$program" \
  >"$tmp/session" 2>"$tmp/session.err" \
  || { echo "startup: the session failed" >&2; cat "$tmp/session.err" >&2; }
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

"$python" - "$tmp" "$load_before" "$load_after" <<'PY'
import os, statistics, sys
tmp = sys.argv[1]
print(f"load average (1, 5, 15 min): {sys.argv[2]} before, {sys.argv[3]} after, on {os.cpu_count()} CPUs")

def runs(label):
    path = os.path.join(tmp, label + ".runs")
    if not os.path.exists(path):
        return None
    rows = [dict(f.split("=") for f in line.split()) for line in open(path) if line.strip()]
    return rows or None

def figures(rows):
    mapped = sorted(float(r["mapped_ms"]) for r in rows)
    frame = sorted(float(r["first_frame_ms"]) for r in rows)
    last = rows[-1]
    return {
        "mapped_best": mapped[0], "mapped": statistics.median(mapped),
        "frame_best": frame[0], "frame": statistics.median(frame),
        "rss": int(last["rss_kib"]) / 1024, "cpu": float(last["idle_cpu_percent"]),
        "wakeups": float(last["idle_wakeups_per_s"]), "exit": last["exit"],
    }

quillix_rows = runs("quillix")
ours = figures(quillix_rows) if quillix_rows else None
peer_rows = runs("peer")
peer = figures(peer_rows) if peer_rows else None
session = {}
path = os.path.join(tmp, "session")
for line in open(path) if os.path.exists(path) else []:
    key, _, value = line.strip().partition("=")
    session[key] = value

def number(key, scale=1.0):
    try:
        return float(session[key]) / scale
    except (KeyError, ValueError):
        return None

def cell(value, unit):
    if value is None:
        return "-"
    return f"{value:.2f} {unit}" if unit == "%" else f"{value:.1f} {unit}"

def compare(label, value, unit, peer_value, aim=""):
    ratio = f"{value / peer_value:.2f}x" if peer_value and value is not None else ""
    print(f"{label:<46} {cell(value, unit):>11} {cell(peer_value, unit) if peer else '':>11} {ratio:>7}  {aim}")

def show(label, value, unit, aim=""):
    print(f"{label:<46} {cell(value, unit):>11}  {aim}")

if ours:
    print(f"{'':<46} {'Quillix':>11} {'TuxMath' if peer else '':>11} {'ratio' if peer else '':>7}  aim")
    compare("exec to window mapped (median)", ours["mapped"], "ms", peer and peer["mapped"])
    compare("exec to window mapped (best)", ours["mapped_best"], "ms", peer and peer["mapped_best"])
    compare("exec to first frame (median)", ours["frame"], "ms", peer and peer["frame"], "<= 100 ms")
    compare("exec to first frame (best)", ours["frame_best"], "ms", peer and peer["frame_best"])
    compare("resident memory, first screen after 5 s", ours["rss"], "MiB", peer and peer["rss"], "<= 32 MiB")
    compare("CPU at the still first screen (5 s)", ours["cpu"], "%", peer and peer["cpu"], "~0")
    compare("wakeups at the still first screen (5 s)", ours["wakeups"], "/s", peer and peer["wakeups"], "<= 1/s")
    print()
print("Quillix through a whole session (real pointer input):")
show("resident memory at the menu", number("menu_rss_kib", 1024), "MiB")
show("resident memory, how to play at its end", number("howtoplay_rss_kib", 1024), "MiB")
show("resident memory after how to play", number("after_howtoplay_rss_kib", 1024), "MiB")
show("resident memory during a round", number("round_rss_kib", 1024), "MiB")
show("resident memory at the menu after the games", number("menu_after_games_rss_kib", 1024), "MiB")
show("largest resident memory over the session", number("session_peak_rss_kib", 1024), "MiB", "<= 32 MiB")
for key in session:
    if key.startswith("peak_rss_kib["):
        show(f"  largest while: {key[len('peak_rss_kib['):-1]}", number(key, 1024), "MiB")
show("wakeups at the still menu, before any sound", number("menu_wakeups_per_s"), "/s", "<= 1/s")
show("CPU at the still menu, before any sound", number("menu_cpu_percent"), "%")
show("wakeups during a round left alone (8 s)", number("round_wakeups_per_s"), "/s", "<= 65/s")
show("CPU during a round left alone", number("round_cpu_percent"), "%")
show("wakeups at the still menu after the games", number("menu_after_games_wakeups_per_s"), "/s", "<= 1/s")
show("CPU at the still menu after the games", number("menu_after_games_cpu_percent"), "%", "~0")
show(f"growth over {session.get('games_left', '?')} games started and left", number("games_growth_kib"), "KiB",
     "< 1024 KiB")
show("largest resident memory, games included", number("final_peak_rss_kib", 1024), "MiB")
show("tap to first sample: first sound", number("first_click_delay_ms"), "ms")
show("tap to first sample: device closed (median)", number("click_delay_closed_ms"), "ms",
     f"range {session.get('click_delay_closed_range_ms', '-')} ms")
show("tap to first sample: device open (median)", number("click_delay_open_ms"), "ms",
     f"range {session.get('click_delay_open_range_ms', '-')} ms")
print("  (from the release of the button to the first sample of the click in the file SDL's disk audio driver"
      " writes at a sound card's pace; the file grows in 4 KiB blocks, 23 ms of sound, so each figure is late by"
      " up to that much)")

# Frames of each transition, stamped as presented (after SDL_UpdateWindowSurface
# returns) by the preloaded shim, gaps in ms over all occurrences.
transitions = [(key[len("frames["):-1], dict(zip(value.split()[::2], value.split()[1::2])))
               for key, value in session.items() if key.startswith("frames[")]
cuts = {
    "pause": "until the frames pause for 100 ms",
    "duration": "for the known duration",
    "tick": "0.3-0.6 s / 0.6-0.9 s after the clock's last tick",
    "moved": "from the grid's first moving frame, for 0.3 s",
}
if transitions:
    print()
    print("Frames presented during the transitions (gaps in ms; aim: median <= 17.0, 95th percentile <= 18.5,"
          " none over 34):")
    print(f"{'transition':<44} {'n':>3} {'frames':>6} {'median':>6} {'p95':>6} {'max':>6} {'fps':>5}"
          f" {'tap->1st':>8} {'call':>5}  aim   cut")
    for name, f in transitions:
        median, p95, largest = float(f["median"]), float(f["p95"]), float(f["max"])
        aim = "PASS" if median <= 17.0 and p95 <= 18.5 and largest <= 34 else "FAIL"
        how = "; ".join(cuts.get(c, c) for c in f["cut"].split("+"))
        print(f"{name:<44} {f['occurrences']:>3} {f['frames']:>6} {median:>6.1f} {p95:>6.1f} {largest:>6.1f}"
              f" {float(f['fps']):>5.1f} {f.get('latency', '-'):>8} {float(f['call']):>5.1f}  {aim}  {how}")
    print("  (n: occurrences in the session; frames: per occurrence, median; tap->1st: from the release of the"
          " button to the first frame, median; call: the longest SDL_UpdateWindowSurface call; round transitions"
          " from the Expert game, whose rounds end by the clock)")
    print(f"frames presented over the session: {session.get('frames_presented', '-')}"
          f" ({session.get('frames_with_rects', '0')} through SDL_UpdateWindowSurfaceRects)")
if "sound_off_audio_opens" in session:
    opens = int(session["sound_off_audio_opens"])
    closed = session.get("sound_off_device_closed_first") == "yes"
    verdict = "not opened: PASS" if opens == 0 else f"opened {opens} time{'s' if opens != 1 else ''}: FAIL"
    print(f"sound switched off, {session.get('sound_off_presses', '?')} presses: the audio device was {verdict}"
          + ("" if closed else " (the device had not closed after the switch's own click)"))
if ours:
    print(f"exit status after SIGTERM: {ours['exit']} (session: {session.get('exit', '?')})")
else:
    print(f"exit status after SIGTERM (session): {session.get('exit', '?')}")
PY
