#!/usr/bin/env python3
"""Writes every picture of Quillix as an SVG into resources/images/.

The build renders each SVG to name.png (1x) and name@2x.png (2x); an SVG's
width and height are the picture's size in points. Run this script again after
changing it and commit its output with it:

    python3 tools/make_art.py
"""

import math
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")

FONT = "Nimbus Sans, Helvetica, sans-serif"

# The palette of the game.
SLATE = "#1D2733"
SLATE_DEEP = "#141C25"
SLATE_LIGHT = "#2C3A4A"
TEAL = "#2A7FA8"
AMBER = "#F2A93B"
DEEP_BLUE = "#0B4FB8"
GREEN = "#5FB85A"
DIM = "#2C3A4A"
RED = "#8A3B3B"
TEXT = "#E8EEF4"
TEXT_SOFT = "#A9B6C4"
GOLD = "#FFD04A"
PAPER = "#F5F1E6"
INK = "#4A5562"

# Badge colours of the power-ups.
BADGE_MATH = "#1A5FD0"
BADGE_TIME_UP = "#3C9A46"
BADGE_TIME_DOWN = "#C0453A"
BADGE_RESET = "#7B4FC0"
BADGE_HINT = "#1F8F8A"
BADGE_MYSTERY = "#56636F"


# Colour helpers ---------------------------------------------------------------

def _rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def _hex(rgb):
    return "#%02X%02X%02X" % tuple(max(0, min(255, round(c))) for c in rgb)


def mix(a, b, t):
    """Colour a moved a fraction t of the way to colour b."""
    ra, rb = _rgb(a), _rgb(b)
    return _hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def lighter(c, t):
    return mix(c, "#FFFFFF", t)


def darker(c, t):
    return mix(c, "#000000", t)


# SVG helpers ------------------------------------------------------------------

def svg(width, height, body, defs=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n'
        + (f"<defs>\n{defs}</defs>\n" if defs else "")
        + body
        + "</svg>\n"
    )


def vgrad(gid, stops, x1=0, y1=0, x2=0, y2=1):
    """A linear gradient, top to bottom by default; stops are (offset, colour[, opacity])."""
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a[0]}"' if a else "") + "/>"
        for o, c, *a in stops
    )
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>\n'


def rgrad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a[0]}"' if a else "") + "/>"
        for o, c, *a in stops
    )
    focus = (f' fx="{fx}"' if fx is not None else "") + (f' fy="{fy}"' if fy is not None else "")
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{focus}>{s}</radialGradient>\n'


def text(x, y, s, size, fill=TEXT, weight="bold", anchor="middle", extra=""):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return (
        f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
        f'fill="{fill}" text-anchor="{anchor}"{extra}>{s}</text>\n'
    )


def f(v):
    """A number for an SVG attribute, without a trailing .0."""
    r = round(v, 2)
    return str(int(r)) if r == int(r) else str(r)


def grid_texture(gid, step=16, opacity=0.045):
    """The faint grid that lies over every slate background."""
    return (
        f'<pattern id="{gid}" width="{step}" height="{step}" patternUnits="userSpaceOnUse">'
        f'<path d="M {step} 0 L 0 0 0 {step}" fill="none" stroke="#FFFFFF" '
        f'stroke-opacity="{opacity}" stroke-width="1"/></pattern>\n'
    )


def slate_background(width, height, prefix):
    """Deep slate with a faint grid and a soft darkening towards the edges."""
    defs = (
        vgrad(f"{prefix}Base", [(0, lighter(SLATE, 0.04)), (1, darker(SLATE, 0.18))])
        + grid_texture(f"{prefix}Grid")
        + rgrad(f"{prefix}Vignette", [(0.55, "#000000", 0), (1, "#000000", 0.35)], r=0.75)
    )
    body = (
        f'<rect width="{width}" height="{height}" fill="url(#{prefix}Base)"/>\n'
        f'<rect width="{width}" height="{height}" fill="url(#{prefix}Grid)"/>\n'
        f'<rect width="{width}" height="{height}" fill="url(#{prefix}Vignette)"/>\n'
    )
    return defs, body


# Grid cells, 58 x 58 ------------------------------------------------------------

CELL = 58
RADIUS = 9


def cell(colour, gid, pressed=False, glow=None, inner=None, gloss=0.16):
    """A rounded key with a soft vertical gradient and a darker lip below it.

    A pressed key sits lower, on a thinner lip. The number is drawn on top by
    the game, so the face stays calm in its middle.
    """
    face_y = 3 if pressed else 1
    face_h = 54 if pressed else 53
    defs = vgrad(
        gid,
        [(0, lighter(colour, 0.22)), (0.55, colour), (1, darker(colour, 0.14))],
    ) + vgrad(gid + "Shine", [(0, "#FFFFFF", gloss), (1, "#FFFFFF", 0)])
    body = (
        f'<rect x="1" y="3" width="56" height="54" rx="{RADIUS}" fill="{darker(colour, 0.42)}"/>\n'
        f'<rect x="1" y="{face_y}" width="56" height="{face_h}" rx="{RADIUS}" fill="url(#{gid})"/>\n'
        f'<rect x="3" y="{face_y + 2}" width="52" height="22" rx="7" fill="url(#{gid}Shine)"/>\n'
        f'<rect x="1.5" y="{face_y + 0.5}" width="55" height="{face_h - 1}" rx="{RADIUS - 0.5}" '
        f'fill="none" stroke="#FFFFFF" stroke-opacity="0.18"/>\n'
    )
    if inner:
        body += (
            f'<rect x="4" y="{face_y + 3}" width="50" height="{face_h - 6}" rx="6.5" fill="none" '
            f'stroke="{inner[0]}" stroke-opacity="{inner[1]}" stroke-width="1.5"/>\n'
        )
    if glow:
        defs += rgrad(gid + "Glow", [(0.5, glow, 0), (1, glow, 0.45)], r=0.6)
        body += (
            f'<rect x="1" y="{face_y}" width="56" height="{face_h}" rx="{RADIUS}" '
            f'fill="url(#{gid}Glow)"/>\n'
        )
    return svg(CELL, CELL, body, defs)


def cell_matched():
    """A matched or emptied place: a dim outline, nearly see-through."""
    body = (
        f'<rect x="1.75" y="1.75" width="54.5" height="54.5" rx="{RADIUS - 0.75}" fill="{DIM}" '
        f'fill-opacity="0.22" stroke="{DIM}" stroke-width="1.5"/>\n'
        f'<rect x="3.5" y="3.5" width="51" height="51" rx="7" fill="none" stroke="#FFFFFF" '
        f'stroke-opacity="0.03"/>\n'
    )
    return svg(CELL, CELL, body)


def cell_dead():
    """A number left over at the end of a round: muted red, flatter, hatched."""
    defs = vgrad("deadFace", [(0, lighter(RED, 0.1)), (1, darker(RED, 0.12))]) + (
        '<pattern id="deadHatch" width="6" height="6" patternUnits="userSpaceOnUse" '
        'patternTransform="rotate(45)"><rect width="2" height="6" fill="#000000" '
        'fill-opacity="0.10"/></pattern>\n'
        '<clipPath id="deadClip"><rect x="1" y="1" width="56" height="53" rx="9"/></clipPath>\n'
    )
    body = (
        f'<rect x="1" y="3" width="56" height="54" rx="{RADIUS}" fill="{darker(RED, 0.45)}"/>\n'
        f'<rect x="1" y="1" width="56" height="53" rx="{RADIUS}" fill="url(#deadFace)"/>\n'
        '<rect x="1" y="1" width="56" height="53" fill="url(#deadHatch)" clip-path="url(#deadClip)"/>\n'
        f'<rect x="1.5" y="1.5" width="55" height="52" rx="{RADIUS - 0.5}" fill="none" '
        f'stroke="#FFFFFF" stroke-opacity="0.10"/>\n'
    )
    return svg(CELL, CELL, body, defs)


# Power-up badges, 58 x 58 --------------------------------------------------------

def badge(colour, gid, glyph):
    """A round badge: shadow, rim, domed face, a thin inner ring and the glyph."""
    defs = (
        rgrad(gid, [(0, lighter(colour, 0.28)), (0.7, colour), (1, darker(colour, 0.2))],
              cx=0.5, cy=0.35, r=0.7)
        + vgrad(gid + "Shine", [(0, "#FFFFFF", 0.42), (1, "#FFFFFF", 0)])
    )
    body = (
        '<ellipse cx="29" cy="31" rx="26.5" ry="26" fill="#000000" fill-opacity="0.30"/>\n'
        f'<circle cx="29" cy="28.5" r="27" fill="{darker(colour, 0.45)}"/>\n'
        f'<circle cx="29" cy="28.5" r="25.5" fill="url(#{gid})"/>\n'
        f'<circle cx="29" cy="28.5" r="21.5" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" '
        'stroke-width="1.2"/>\n'
        f'<ellipse cx="29" cy="15.5" rx="17" ry="10" fill="url(#{gid}Shine)"/>\n'
        + glyph
    )
    return svg(CELL, CELL, body, defs)


def bolt(x, y, s, fill=GOLD):
    """A lightning bolt whose top-left corner is near (x, y), s points tall."""
    pts = [(0.55, 0), (0.05, 0.56), (0.42, 0.56), (0.25, 1.0), (0.95, 0.36), (0.55, 0.36), (0.8, 0)]
    d = "M " + " L ".join(f"{f(x + px * s * 0.62)} {f(y + py * s)}" for px, py in pts) + " Z"
    return (f'<path d="{d}" fill="{fill}" stroke="{darker(fill, 0.45)}" stroke-width="0.9" '
            'stroke-linejoin="round"/>\n')


def clock_face(cx, cy, r, hand_colour):
    """A white clock face with twelve marks and hands at ten past ten."""
    out = (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#FFFFFF"/>\n'
           f'<circle cx="{cx}" cy="{cy}" r="{r - 1.6}" fill="none" stroke="{hand_colour}" '
           'stroke-opacity="0.35" stroke-width="0.8"/>\n')
    for i in range(12):
        a = math.radians(i * 30)
        r1, r2 = (r - 4.2, r - 2.2) if i % 3 == 0 else (r - 3.2, r - 2.2)
        out += (f'<line x1="{f(cx + r1 * math.sin(a))}" y1="{f(cy - r1 * math.cos(a))}" '
                f'x2="{f(cx + r2 * math.sin(a))}" y2="{f(cy - r2 * math.cos(a))}" '
                f'stroke="{hand_colour}" stroke-width="{1.4 if i % 3 == 0 else 0.8}" '
                'stroke-linecap="round"/>\n')
    hour = math.radians(-60)
    minute = math.radians(60)
    out += (f'<line x1="{cx}" y1="{cy}" x2="{f(cx + (r * 0.45) * math.sin(hour))}" '
            f'y2="{f(cy - (r * 0.45) * math.cos(hour))}" stroke="{hand_colour}" stroke-width="2.2" '
            'stroke-linecap="round"/>\n'
            f'<line x1="{cx}" y1="{cy}" x2="{f(cx + (r * 0.66) * math.sin(minute))}" '
            f'y2="{f(cy - (r * 0.66) * math.cos(minute))}" stroke="{hand_colour}" stroke-width="1.6" '
            'stroke-linecap="round"/>\n'
            f'<circle cx="{cx}" cy="{cy}" r="1.6" fill="{hand_colour}"/>\n')
    return out


def sign_bubble(cx, cy, plus, colour):
    """The small round + or - tag at the foot of a clock."""
    bar = f'<rect x="{cx - 4.5}" y="{cy - 1.3}" width="9" height="2.6" rx="1" fill="#FFFFFF"/>\n'
    if plus:
        bar += f'<rect x="{cx - 1.3}" y="{cy - 4.5}" width="2.6" height="9" rx="1" fill="#FFFFFF"/>\n'
    return (f'<circle cx="{cx}" cy="{cy}" r="8" fill="{colour}" stroke="#FFFFFF" stroke-width="1.6"/>\n'
            + bar)


def glyph_math_power():
    return (text(25, 37, "×2", 21, "#FFFFFF",
                 extra=' stroke="#0A2E6E" stroke-width="0.6" letter-spacing="-0.5"')
            + bolt(34, 9, 19))


def glyph_time(plus, colour):
    return clock_face(27, 27, 14, darker(colour, 0.35)) + sign_bubble(39, 39, plus, darker(colour, 0.25))


def glyph_reset():
    # A circular arrow around the x1.
    r = 17
    a0, a1 = math.radians(-50), math.radians(230)
    sx, sy = 29 + r * math.cos(a0), 28.5 + r * math.sin(a0)
    ex, ey = 29 + r * math.cos(a1), 28.5 + r * math.sin(a1)
    arc = (f'<path d="M {f(sx)} {f(sy)} A {r} {r} 0 1 1 {f(ex)} {f(ey)}" fill="none" '
           'stroke="#FFFFFF" stroke-opacity="0.85" stroke-width="2.4" stroke-linecap="round"/>\n')
    # Arrow head at the start of the arc, pointing along it (anticlockwise).
    hx, hy = sx, sy
    head = (f'<path d="M {f(hx + 1)} {f(hy - 6)} L {f(hx + 5.5)} {f(hy + 1.5)} L {f(hx - 3)} {f(hy + 1.5)} Z" '
            'fill="#FFFFFF" fill-opacity="0.85"/>\n')
    return arc + head + text(29, 36.5, "×1", 19, "#FFFFFF")


def glyph_bulb():
    glass = "#FFE27A"
    return (
        '<circle cx="29" cy="24" r="15" fill="#FFF4B8" fill-opacity="0.18"/>\n'
        f'<path d="M 29 12 C 21.5 12 17.5 17.5 17.5 23 C 17.5 28 21 30.5 23 33.5 L 23.5 36 L 34.5 36 '
        f'L 35 33.5 C 37 30.5 40.5 28 40.5 23 C 40.5 17.5 36.5 12 29 12 Z" fill="{glass}" '
        f'stroke="{darker(glass, 0.5)}" stroke-width="1"/>\n'
        '<path d="M 25.5 35.5 L 27 27 L 29 30 L 31 27 L 32.5 35.5" fill="none" stroke="#C8870F" '
        'stroke-width="1.1" stroke-linejoin="round"/>\n'
        '<path d="M 22.5 19 C 23.5 16.5 25.5 15 28 14.5" fill="none" stroke="#FFFFFF" '
        'stroke-width="1.8" stroke-linecap="round"/>\n'
        '<rect x="23.5" y="37" width="11" height="3.2" rx="1.2" fill="#E6EBF0"/>\n'
        '<rect x="24" y="40.8" width="10" height="3" rx="1.2" fill="#C9D1D9"/>\n'
        '<rect x="26" y="44.3" width="6" height="2.2" rx="1" fill="#AEB8C2"/>\n'
    )


def glyph_question():
    return (text(29, 39.5, "?", 30, "#FFFFFF", extra=' stroke="#2A333C" stroke-width="0.6"')
            + '<circle cx="15" cy="17" r="1.3" fill="#FFFFFF" fill-opacity="0.7"/>\n'
            + '<circle cx="44" cy="21" r="1" fill="#FFFFFF" fill-opacity="0.6"/>\n'
            + '<circle cx="41" cy="41" r="1.2" fill="#FFFFFF" fill-opacity="0.5"/>\n')


BADGES = {
    "mathPowerButton": (BADGE_MATH, glyph_math_power),
    "timeIncreaseButton": (BADGE_TIME_UP, lambda: glyph_time(True, BADGE_TIME_UP)),
    "timeDecreaseButton": (BADGE_TIME_DOWN, lambda: glyph_time(False, BADGE_TIME_DOWN)),
    "multiplierResetButton": (BADGE_RESET, glyph_reset),
    "hintButton": (BADGE_HINT, glyph_bulb),
    "powerUpQuestionMark": (BADGE_MYSTERY, glyph_question),
}


def badge_svg(name):
    colour, glyph = BADGES[name]
    return badge(colour, name + "Face", glyph())


# The dial, 54 x 54 -------------------------------------------------------------

DIAL = 54


def timer_background():
    defs = rgrad("dialWell", [(0, "#0C1218"), (0.8, "#151E28"), (1, "#223040")])
    body = (
        '<circle cx="27" cy="27" r="27" fill="url(#dialWell)"/>\n'
        '<circle cx="27" cy="27" r="21" fill="none" stroke="#FFFFFF" stroke-opacity="0.05" '
        'stroke-width="1"/>\n'
    )
    return svg(DIAL, DIAL, body, defs)


def timer_center():
    defs = vgrad("hubFace", [(0, "#3A4A5B"), (1, "#18212B")])
    body = (
        '<circle cx="27" cy="27.8" r="11.5" fill="#000000" fill-opacity="0.35"/>\n'
        '<circle cx="27" cy="27" r="10.5" fill="url(#hubFace)"/>\n'
        '<circle cx="27" cy="27" r="10" fill="none" stroke="#FFFFFF" stroke-opacity="0.22"/>\n'
        '<circle cx="27" cy="27" r="2" fill="#FFFFFF" fill-opacity="0.35"/>\n'
    )
    return svg(DIAL, DIAL, body, defs)


def timer_overlay():
    defs = (
        vgrad("gloss", [(0, "#FFFFFF", 0.42), (1, "#FFFFFF", 0.0)])
        + '<clipPath id="dialClip"><circle cx="27" cy="27" r="25.5"/></clipPath>\n'
    )
    ticks = ""
    for i in range(12):
        a = math.radians(i * 30)
        r1, r2 = (20.5, 25) if i % 3 == 0 else (22.5, 25)
        ticks += (f'<line x1="{f(27 + r1 * math.sin(a))}" y1="{f(27 - r1 * math.cos(a))}" '
                  f'x2="{f(27 + r2 * math.sin(a))}" y2="{f(27 - r2 * math.cos(a))}" stroke="#0A1016" '
                  f'stroke-opacity="0.45" stroke-width="{1.6 if i % 3 == 0 else 1}" '
                  'stroke-linecap="round"/>\n')
    body = (
        ticks
        + '<path d="M 3 25 C 6 9 17 3 27 3 C 37 3 48 9 51 25 C 42 20 35 19 27 19 C 19 19 12 20 3 25 Z" '
        'fill="url(#gloss)" clip-path="url(#dialClip)"/>\n'
        '<circle cx="27" cy="27" r="26.2" fill="none" stroke="#0B1117" stroke-width="1.6"/>\n'
        '<circle cx="27" cy="27" r="25" fill="none" stroke="#FFFFFF" stroke-opacity="0.18" '
        'stroke-width="0.8"/>\n'
    )
    return svg(DIAL, DIAL, body, defs)


# Touch feedback ring, 30 x 30 ---------------------------------------------------

def touch_circle():
    body = (
        '<circle cx="15" cy="15" r="13" fill="#FFFFFF" fill-opacity="0.08" stroke="#FFFFFF" '
        'stroke-width="2.5"/>\n'
        '<circle cx="15" cy="15" r="10.5" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" '
        'stroke-width="1"/>\n'
    )
    return svg(30, 30, body)


# All pictures -------------------------------------------------------------------

def pictures():
    out = {
        "button": cell(TEAL, "buttonFace"),
        "buttonPressed": cell(AMBER, "pressedFace", pressed=True, gloss=0.22),
        "buttonMathPower": cell(DEEP_BLUE, "mathFace", inner=("#7FB6FF", 0.55)),
        "hint": cell(GREEN, "hintFace", glow="#EFFFD8", inner=("#FFFFFF", 0.55)),
        "buttonDeactivated": cell_matched(),
        "dead": cell_dead(),
        "timer_background": timer_background(),
        "timer-center": timer_center(),
        "timerOverlay": timer_overlay(),
        "circle": touch_circle(),
    }
    for name in BADGES:
        out[name] = badge_svg(name)
    return out


def check(name, content):
    """Every url(#id) and href="#id" must name something defined in the same file."""
    import re
    defined = set(re.findall(r'id="([^"]+)"', content))
    used = set(re.findall(r'url\(#([^)]+)\)', content)) | set(re.findall(r'href="#([^"]+)"', content))
    missing = used - defined
    if missing:
        raise SystemExit(f"{name}.svg refers to undefined {sorted(missing)}")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, content in pictures().items():
        check(name, content)
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
