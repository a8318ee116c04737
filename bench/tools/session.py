#!/usr/bin/env python3
"""Plays a whole session of Quillix through its real window on the X display
($DISPLAY), with real pointer input (XTest), and measures the program from
outside: resident memory, wakeups (voluntary context switches over all its
threads), CPU, the delay from a tap to the first sample of its click, and,
with --frames, the cadence of the frames it presents during each animated
transition and whether presses open its audio device with the sound off.

    session.py [--games N] [--shots DIR] [--maps DIR] [--frames SHIM [--record DIR]] PROGRAM

The program runs with SDL's disk audio driver, which writes what it plays to
a file at the pace of a sound card; the delay is read from that file. Prints
one line per figure, "name=value". With --maps, writes DIR/<part>.txt: where
the resident memory was at the largest seen in each part of the session, by
mapping (from /proc/PID/smaps), largest first, and DIR/parts.txt: when each
part began (CLOCK_MONOTONIC seconds).

With --frames, SHIM is frame_times.so (bench/tools/frame_times.c), preloaded
into the program: it stamps every presented frame and every opening of the
audio device on CLOCK_MONOTONIC, the clock the taps are timed on here. Each
transition is cut from the first frame presented after the tap that starts it
(the release of the button) and prints one line
"frames[NAME]=occurrences N frames F median M p95 P max X fps R latency L
call C cut HOW": frames per occurrence (median), the median, 95th percentile
and largest gap between frames in ms over all its occurrences, frames a
second, tap to first frame (median) and the longest present call, in ms.
With --record, DIR gets the raw records (frames.bin) and the taps (taps.txt).
"""
import bisect
import ctypes
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# Places on the 320 x 480-point screen, in points.
MENU_NEW_GAME = (160, 302)
MENU_HOW_TO_PLAY = (160, 344)
MENU_HIGHSCORES = (160, 386)
EASY = (160, 260)
EXPERT = (160, 386)
HOW_TO_PLAY_DONE = (160, 452)
PAUSE = (290, 32)
PAUSE_MAIN_MENU = (160, 170)
PAUSE_HOW_TO_PLAY = (160, 215)
PAUSE_SOUND = (160, 260)
PAUSE_RETURN = (160, 370)
GAME_OVER_HIGHSCORES = (160, 380)
GAME_OVER_MAIN_MENU = (160, 430)
DASHBOARD_CLOSE = (160, 448)
SCROLL_AREA = (160, 200)

# A modal flip lasts 0.75 s, the menu's slide 0.5 s: taps wait them out.
FLIP = 1.0
SLIDE = 0.7

# How long each transition runs once started, in seconds.
DURATIONS = {
    "menu slide to the difficulty page": 0.5,
    "flip to how to play": 0.75,
    "flip back to the menu": 0.75,
    "flip into an Easy game": 0.75,
    "flip into an Expert game": 0.75,
    "pause overlay fading in": 0.5,
    "pause overlay fading out": 0.5,
    "flip to how to play from the pause menu": 0.75,
    "flip back to the pause menu": 0.75,
    "flip from the pause menu to the menu": 0.75,
    "dashboard fading in": 0.25,
    "dashboard fading out": 0.2,
    "flip from the game-over panel to the menu": 0.75,
}
# A round ended by its clock: the grid slides out 0.3 s after the last tick,
# for 0.3 s, and the next one slides in for 0.3 s; after the last round the
# panel slides in for 0.3 s, the playing interface fades out over the next
# 0.5 s and the panel's background fades in over the next 1.0 s.
SLIDE_DELAY = 0.3
ROUND_SLIDE = 0.3
PANEL = 1.8
# No frame for this long and the animation is over.
SILENCE = 0.1


class Frames:
    """The records of bench/tools/frame_times.c: every presented frame and
    every opening and closing of the audio device, stamped on CLOCK_MONOTONIC,
    with a hash of each of 12 rows of the window's pixels."""

    ROWS = 12
    FORMAT = "<qqII" + "I" * ROWS
    SIZE = struct.calcsize(FORMAT)
    FRAME, FRAME_RECTS, AUDIO_OPEN, AUDIO_CLOSE = 1, 2, 3, 4

    def __init__(self, path):
        self.path = path

    def read(self):
        try:
            with open(self.path, "rb") as f:
                data = f.read()
        except OSError:
            return []
        usable = len(data) - len(data) % self.SIZE
        return [struct.unpack_from(self.FORMAT, data, i) for i in range(0, usable, self.SIZE)]

    def audio_opens(self, since):
        return sum(1 for r in self.read() if r[2] == self.AUDIO_OPEN and r[0] / 1e9 >= since)

    def audio_open(self):
        """Whether the device is open now, by the last opening or closing."""
        state = False
        for r in self.read():
            if r[2] == self.AUDIO_OPEN and r[3]:
                state = True
            elif r[2] == self.AUDIO_CLOSE:
                state = False
        return state


def percentile(values, fraction):
    """The nearest-rank percentile of values."""
    values = sorted(values)
    rank = max(1, -(-len(values) * fraction // 1))
    return values[int(rank) - 1]


def frame_figures(records, taps, game):
    """The transitions' frames: {name: [(frame times, present call ms, cut), ...]}.

    taps: (time, name) of each tap that starts a transition; game: the
    (start, end) times of the game played through, whose rounds end by their
    clock."""
    frames = [(r[1] / 1e9, (r[1] - r[0]) / 1e6, r[4:]) for r in records
              if r[2] in (Frames.FRAME, Frames.FRAME_RECTS)]
    frames.sort()
    times = [f[0] for f in frames]
    found = {}

    def add(name, lo, hi, how, start=None):
        found.setdefault(name, []).append(([times[i] for i in range(lo, hi + 1)],
                                           max(frames[i][1] for i in range(lo, hi + 1)), how,
                                           None if start is None else times[lo] - start))

    def first_after(t):
        i = bisect.bisect_right(times, t)
        return i if i < len(times) else None

    def last_by(t, lo):
        return max(lo, bisect.bisect_right(times, t) - 1)

    def cut(name, start, duration, tapped=True):
        """From the first frame after start until the frames pause (for SILENCE)
        once the animation may be over, or, when they do not pause, for the
        known duration. A pause earlier than that is a stall, not the end."""
        lo = first_after(start)
        if lo is None:
            return
        first = times[lo]
        hi = None
        for j in range(lo, len(times)):
            if times[j] > first + duration + 0.3:
                break
            if times[j] >= first + duration - SILENCE and (j + 1 == len(times) or times[j + 1] - times[j] >= SILENCE):
                hi = j
                break
        how = "pause"
        if hi is None:
            how = "duration"
            hi = last_by(first + duration, lo)
        add(name, lo, hi, how, start if tapped else None)

    def window(name, a, b, how):
        lo = first_after(a - 1e-3)
        if lo is None:
            return
        hi = last_by(b, lo)
        add(name, lo, hi, how)

    for t, name in taps:
        if name in DURATIONS:
            cut(name, t, DURATIONS[name])

    # Rounds of the game played through: the grid is moving where most of
    # the rows across it (y 140 to 420 of 480 points) changed while the
    # bottom one (y 460) did not, as in none of the shakes of the screen.
    if game:
        moving = []
        for i in range(1, len(frames)):
            if not game[0] <= times[i] <= game[1]:
                continue
            now, before = frames[i][2], frames[i - 1][2]
            grid = sum(1 for k in range(3, 11) if now[k] != before[k])
            moving.append((i, grid >= 4 and now[11] == before[11]))
        onsets = []
        last_moving = -1.0
        for n, (i, flag) in enumerate(moving):
            if not flag:
                continue
            run = moving[n:n + 5]
            if len(run) == 5 and all(f for _, f in run) and times[i] - last_moving > 0.3 and \
                    (not onsets or times[i] - times[onsets[-1]] > 1.0):
                onsets.append(i)
            last_moving = times[i]
        for k, i in enumerate(onsets):
            # The round's end, its clock's last tick: the first frame of the
            # unbroken run of frames the grid moves in; taken 0.3 s before
            # the grid first moved when frames never pause.
            j = i
            while j > 0 and times[j] - times[j - 1] < SILENCE and times[i] - times[j - 1] <= 0.5:
                j -= 1
            if 0.15 <= times[i] - times[j] <= 0.5 and times[j] - times[j - 1] >= SILENCE:
                end, how = times[j], "tick"
            else:
                end, how = times[i] - SLIDE_DELAY, "moved"
            window("round slide-out", end + SLIDE_DELAY, end + SLIDE_DELAY + ROUND_SLIDE, how)
            if k + 1 < len(onsets):
                window("round slide-in", end + SLIDE_DELAY + ROUND_SLIDE, end + SLIDE_DELAY + 2 * ROUND_SLIDE, how)
            else:
                cut("game-over panel's arrival", end + SLIDE_DELAY + ROUND_SLIDE - 1e-3, PANEL, tapped=False)
    return found


def frame_lines(found):
    """One line of figures per transition."""
    lines = []
    for name, occurrences in found.items():
        gaps = [(b - a) * 1000 for times, *_ in occurrences for a, b in zip(times, times[1:])]
        counts = sorted(len(times) for times, *_ in occurrences)
        if not gaps:
            continue
        cuts = sorted({how for _, _, how, _ in occurrences})
        latencies = sorted(1000 * late for *_, late in occurrences if late is not None)
        latency = f" latency {latencies[len(latencies) // 2]:.1f}" if latencies else ""
        lines.append((name, f"occurrences {len(occurrences)} frames {counts[len(counts) // 2]}"
                      f" median {percentile(gaps, 0.5):.1f} p95 {percentile(gaps, 0.95):.1f} max {max(gaps):.1f}"
                      f" fps {1000 * len(gaps) / sum(gaps):.1f}{latency}"
                      f" call {max(call for _, call, *_ in occurrences):.1f} cut {'+'.join(cuts)}"))
    return lines


class Display:
    """The X display, for finding the window, sending pointer input and reading pixels."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XFlush", "XSync", "XDefaultScreen"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("session: no display")
        self.origin = (0, 0)
        self.scale = 2

    def find(self, name, timeout=15):
        """Waits for the window to be mapped; returns the time it was, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            info = subprocess.run(["xwininfo", "-name", name], capture_output=True, text=True).stdout
            if "IsViewable" in info:
                fields = {}
                for line in info.splitlines():
                    key, _, value = line.strip().partition(":")
                    fields[key] = value.strip()
                self.origin = (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]))
                self.size = (int(fields["Width"]), int(fields["Height"]))
                return time.monotonic()
            time.sleep(0.02)
        return None

    def _move(self, point):
        x = self.origin[0] + round(point[0] * self.scale)
        y = self.origin[1] + round(point[1] * self.scale)
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def _button(self, which, down):
        self.xtst.XTestFakeButtonEvent(self.display, which, 1 if down else 0, 0)
        self.x11.XSync(self.display, 0)

    def tap(self, point):
        """Press and release at a point in screen points; returns the moment of the release."""
        self._move(point)
        time.sleep(0.02)
        self._button(1, True)
        time.sleep(0.06)
        self._button(1, False)
        return time.monotonic()

    def wheel(self, point, notches):
        self._move(point)
        for _ in range(notches):
            self._button(5, True)
            self._button(5, False)
            time.sleep(0.03)

    def shot(self, path):
        """Writes the window as a PNG (for looking at where a session went)."""
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetPixel.restype = ctypes.c_ulong
        self.x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        w, h = self.size
        image = self.x11.XGetImage(self.display, self.x11.XDefaultRootWindow(self.display), self.origin[0],
                                   self.origin[1], w, h, 0xffffffff, 2)
        if not image:
            return
        rows = bytearray()
        for y in range(h):
            rows.append(0)
            for x in range(w):
                p = self.x11.XGetPixel(image, x, y)
                rows += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


class Process:
    """Figures of a running process read from /proc."""

    def __init__(self, pid):
        self.pid = pid

    def _status(self, path):
        fields = {}
        try:
            with open(path) as f:
                for line in f:
                    key, _, value = line.partition(":")
                    fields[key] = value.strip()
        except OSError:
            pass
        return fields

    def resident_kib(self):
        return int(self._status(f"/proc/{self.pid}/status").get("VmRSS", "0 kB").split()[0])

    def peak_kib(self):
        return int(self._status(f"/proc/{self.pid}/status").get("VmHWM", "0 kB").split()[0])

    def switches(self):
        total = 0
        for path in glob.glob(f"/proc/{self.pid}/task/*/status"):
            total += int(self._status(path).get("voluntary_ctxt_switches", "0"))
        return total

    def maps(self):
        """Resident KiB by mapping: the heap, each anonymous mapping by its
        address range, each file by its path (all its mappings together)."""
        sizes = {}
        name = None
        try:
            with open(f"/proc/{self.pid}/smaps") as f:
                for line in f:
                    fields = line.split()
                    if not fields:
                        continue
                    if "-" in fields[0] and not fields[0].endswith(":"):
                        name = fields[5] if len(fields) > 5 else f"anonymous {fields[0]}"
                    elif fields[0] == "Rss:" and name is not None:
                        sizes[name] = sizes.get(name, 0) + int(fields[1])
        except OSError:
            pass
        return sizes

    def threads(self):
        return len(glob.glob(f"/proc/{self.pid}/task/*"))

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def quiet(self, seconds):
        """Wakeups per second and CPU per cent of a core over the next `seconds`."""
        s0, c0, t0 = self.switches(), self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        s1, c1, t1 = self.switches(), self.cpu_seconds(), time.monotonic()
        return (s1 - s0) / (t1 - t0), 100 * (c1 - c0) / (t1 - t0)


class Speaker:
    """The disk audio driver's output file: 16-bit stereo samples, rewritten from
    the start each time the program opens its audio device."""

    def __init__(self, path):
        self.path = path
        self.mark()

    def _size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def mark(self):
        self.offset = self._size()

    def first_sound(self, since, timeout=2.0):
        """Seconds from `since` to the first non-silent sample written after mark()."""
        deadline = since + timeout
        offset = self.offset
        while time.monotonic() < deadline:
            size = self._size()
            if size < offset:
                offset = 0  # the device was opened again: a new file
            if size > offset:
                seen = time.monotonic()
                with open(self.path, "rb") as f:
                    f.seek(offset)
                    data = f.read(size - offset)
                usable = len(data) - len(data) % 2
                if any(struct.unpack(f"<{usable // 2}h", data[:usable])):
                    return seen - since
                offset += usable
            time.sleep(0.0005)
        return None


def main():
    args = sys.argv[1:]
    games = 50
    shots = None
    maps = None
    shim = None
    record = None
    while args and args[0].startswith("--"):
        if args[0] == "--games":
            games = int(args[1])
            args = args[2:]
        elif args[0] == "--shots":
            shots = args[1]
            os.makedirs(shots, exist_ok=True)
            args = args[2:]
        elif args[0] == "--maps":
            maps = args[1]
            os.makedirs(maps, exist_ok=True)
            args = args[2:]
        elif args[0] == "--frames":
            shim = os.path.abspath(args[1])
            args = args[2:]
        elif args[0] == "--record":
            record = args[1]
            os.makedirs(record, exist_ok=True)
            args = args[2:]
        else:
            sys.exit(f"session: unknown option {args[0]}")
    if not args:
        sys.exit("usage: session.py [--games N] [--shots DIR] [--maps DIR] [--frames SHIM [--record DIR]] PROGRAM")

    tmp = tempfile.mkdtemp(prefix="quillix-session-")
    speaker_file = os.path.join(tmp, "speaker.raw")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=speaker_file,
               XDG_DATA_HOME=os.path.join(tmp, "data"), HOME=tmp)
    frames = Frames(os.path.join(tmp, "frames.bin"))
    if shim:
        env["FRAME_TIMES"] = frames.path
        env["LD_PRELOAD"] = " ".join(filter(None, [shim, os.environ.get("LD_PRELOAD")]))
    # The taps that start transitions, by the moment of their release, and
    # the span of the game played through.
    taps = []
    game = []
    log = open(os.path.join(tmp, "log"), "w")
    program = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT)
    proc = Process(program.pid)
    display = Display()
    step = [0]

    def say(name, value):
        print(f"{name}={value}", flush=True)

    def say_quiet(prefix, seconds):
        wakeups, cpu = proc.quiet(seconds)
        say(f"{prefix}_wakeups_per_s", f"{wakeups:.1f}")
        say(f"{prefix}_cpu_percent", f"{cpu:.2f}")

    def shot(name):
        if shots:
            step[0] += 1
            display.shot(os.path.join(shots, f"{step[0]:02d}-{name}.png"))

    def tap(point, wait, transition=None):
        released = display.tap(point)
        if transition:
            taps.append((released, transition))
        time.sleep(wait)

    # The resident size, sampled all along, with the largest seen in each part
    # of the session.
    phase = ["start"]
    peaks = {}
    sampling = [True]
    lock = threading.Lock()

    def sampler():
        while sampling[0]:
            size = proc.resident_kib()
            with lock:
                part = phase[0]
                larger = size > peaks.get(part, 0)
                if larger:
                    peaks[part] = size
            if larger and maps:
                by_mapping = sorted(proc.maps().items(), key=lambda item: -item[1])
                with open(os.path.join(maps, part.replace(" ", "-") + ".txt"), "w") as f:
                    f.write(f"resident {size} KiB at {time.monotonic() - started:.2f} s\n")
                    f.writelines(f"{kib:8d} KiB  {name}\n" for name, kib in by_mapping if kib)
            time.sleep(0.01)

    def peaks_now():
        with lock:
            return dict(peaks)

    started = time.monotonic()
    threading.Thread(target=sampler, daemon=True).start()

    def enter(name):
        phase[0] = name
        if maps:
            with open(os.path.join(maps, "parts.txt"), "a") as f:
                f.write(f"{time.monotonic():.3f} {name}\n")

    def click_delay(point, transition=None):
        """Taps and returns the delay to the click's first sample, in ms."""
        speaker.mark()
        released = display.tap(point)
        if transition:
            taps.append((released, transition))
        delay = speaker.first_sound(released)
        return delay * 1000 if delay is not None else None

    def median(values):
        values = sorted(v for v in values if v is not None)
        return f"{values[len(values) // 2]:.1f}" if values else "none"

    def spread(values):
        values = sorted(v for v in values if v is not None)
        return f"{values[0]:.1f}-{values[-1]:.1f}" if values else "none"

    try:
        if display.find("Quillix") is None:
            sys.exit("session: no window")
        speaker = Speaker(speaker_file)
        enter("menu")
        time.sleep(3)
        shot("menu")
        say("menu_rss_kib", proc.resident_kib())
        say_quiet("menu", 5)

        # How to play from the menu, scrolled to its end: the first sound of
        # the session (the sound device is opened for it).
        enter("how to play")
        say("first_click_delay_ms", median([click_delay(MENU_HOW_TO_PLAY, "flip to how to play")]))
        time.sleep(FLIP + 0.5)
        shot("howtoplay-top")
        for _ in range(10):
            display.wheel(SCROLL_AREA, 7)
            time.sleep(0.2)
        shot("howtoplay-bottom")
        say("howtoplay_rss_kib", proc.resident_kib())
        tap(HOW_TO_PLAY_DONE, FLIP + 2, "flip back to the menu")
        say("after_howtoplay_rss_kib", proc.resident_kib())

        # A game on Easy: its first round with no input.
        enter("round")
        tap(MENU_NEW_GAME, SLIDE, "menu slide to the difficulty page")
        shot("difficulties")
        tap(EASY, FLIP + 2, "flip into an Easy game")
        shot("round")
        say("round_rss_kib", proc.resident_kib())
        say_quiet("round", 8)

        # The pause menu and how to play from it; then the click's delay,
        # with the device closed (the pause menu left alone until it closes)
        # and open (a second click soon after).
        enter("pause")
        tap(PAUSE, FLIP, "pause overlay fading in")
        shot("pause")
        tap(PAUSE_HOW_TO_PLAY, FLIP, "flip to how to play from the pause menu")
        display.wheel(SCROLL_AREA, 20)
        time.sleep(0.5)
        shot("howtoplay-from-pause")
        tap(HOW_TO_PLAY_DONE, FLIP, "flip back to the pause menu")
        closed, opened = [], []
        for _ in range(7):
            time.sleep(2.5)
            closed.append(click_delay(PAUSE_RETURN, "pause overlay fading out"))
            time.sleep(0.8)
            opened.append(click_delay(PAUSE, "pause overlay fading in"))
        say("click_delay_closed_ms", median(closed))
        say("click_delay_closed_range_ms", spread(closed))
        say("click_delay_open_ms", median(opened))
        say("click_delay_open_range_ms", spread(opened))
        time.sleep(FLIP)
        tap(PAUSE_MAIN_MENU, FLIP + 1, "flip from the pause menu to the menu")

        # A whole game on Expert, left alone until its game-over panel, then
        # the dashboard from there, and back to the menu.
        enter("game")
        tap(MENU_NEW_GAME, SLIDE, "menu slide to the difficulty page")
        tap(EXPERT, FLIP, "flip into an Expert game")
        game.append(time.monotonic())
        # The program logs the score when the last round is over.
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline and "Highscore of" not in open(log.name).read():
            time.sleep(1)
        enter("game over")
        time.sleep(3)
        game.append(time.monotonic())
        shot("game-over")
        enter("dashboard")
        tap(GAME_OVER_HIGHSCORES, FLIP + 1, "dashboard fading in")
        shot("dashboard")
        tap(DASHBOARD_CLOSE, FLIP, "dashboard fading out")
        enter("menu again")
        tap(GAME_OVER_MAIN_MENU, FLIP + 3, "flip from the game-over panel to the menu")
        shot("menu-after-games")
        say("menu_after_games_rss_kib", proc.resident_kib())
        say_quiet("menu_after_games", 5)
        # The kernel's high-water mark, or the samples when they saw more.
        seen = peaks_now()
        say("session_peak_rss_kib", max([proc.peak_kib()] + list(seen.values())))
        for name, size in seen.items():
            say(f"peak_rss_kib[{name}]", size)

        # Many games started and left through the pause menu.
        enter("games")
        before = proc.resident_kib()
        for _ in range(games):
            tap(MENU_NEW_GAME, SLIDE, "menu slide to the difficulty page")
            tap(EASY, FLIP + 0.3, "flip into an Easy game")
            tap(PAUSE, 0.7, "pause overlay fading in")
            tap(PAUSE_MAIN_MENU, FLIP + 0.3, "flip from the pause menu to the menu")
        time.sleep(2)
        say("games_left", games)
        say("games_growth_kib", proc.resident_kib() - before)
        say("final_peak_rss_kib", max([proc.peak_kib()] + list(peaks_now().values())))

        if shim:
            # The sound switched off in the pause menu, then presses, which
            # should leave the audio device closed.
            enter("sound off")
            tap(MENU_NEW_GAME, SLIDE)
            tap(EASY, FLIP + 0.3)
            tap(PAUSE, FLIP)
            tap(PAUSE_SOUND, 0.5)
            # The switch's own click played with the sound still on: wait for
            # the device to close.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and frames.audio_open():
                time.sleep(0.1)
            say("sound_off_device_closed_first", "no" if frames.audio_open() else "yes")
            quiet_since = time.monotonic()
            presses = [(PAUSE_RETURN, 0.8), (PAUSE, FLIP), (PAUSE_HOW_TO_PLAY, FLIP), (HOW_TO_PLAY_DONE, FLIP),
                       (PAUSE_RETURN, 0.8), (PAUSE, FLIP)]
            for point, wait in presses:
                tap(point, wait)
            say("sound_off_presses", len(presses))
            say("sound_off_audio_opens", frames.audio_opens(quiet_since))
            tap(PAUSE_MAIN_MENU, FLIP + 0.3)
    finally:
        sampling[0] = False
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        log.close()
        say("exit", program.returncode)
        if shim:
            records = frames.read()
            say("frames_presented", sum(1 for r in records if r[2] in (Frames.FRAME, Frames.FRAME_RECTS)))
            say("frames_with_rects", sum(1 for r in records if r[2] == Frames.FRAME_RECTS))
            say("audio_opens", sum(1 for r in records if r[2] == Frames.AUDIO_OPEN))
            for name, line in frame_lines(frame_figures(records, taps, game if len(game) == 2 else None)):
                say(f"frames[{name}]", line)
            if record:
                shutil.copy(frames.path, os.path.join(record, "frames.bin"))
                with open(os.path.join(record, "taps.txt"), "w") as f:
                    f.writelines(f"{t:.6f} {name}\n" for t, name in taps)
                    f.writelines(f"{t:.6f} game {'starts' if i == 0 else 'over'}\n" for i, t in enumerate(game))
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
