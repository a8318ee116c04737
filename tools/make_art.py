#!/usr/bin/env python3
"""Writes every picture of Quillix as an SVG into resources/images/.

The build renders each SVG to name.png (1x) and name@2x.png (2x); an SVG's
width and height are the picture's size in points. Run this script again after
changing it and commit its output with it:

    python3 tools/make_art.py [folder]

With a folder, the SVGs go there instead (to check that the committed ones
are still what the script makes).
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


# Menus and the play screen ---------------------------------------------------------

BUTTON_W, BUTTON_H = 187, 40


def pill(colour, gid, icon=""):
    """A pill button 187 x 40 with a lip; the game draws its title on top."""
    w, h = BUTTON_W, BUTTON_H
    r = (h - 3) / 2
    defs = vgrad(gid, [(0, lighter(colour, 0.2)), (0.5, colour), (1, darker(colour, 0.12))]) + vgrad(
        gid + "Shine", [(0, "#FFFFFF", 0.28), (1, "#FFFFFF", 0)]
    )
    body = (
        f'<rect x="0.5" y="2.5" width="{w - 1}" height="{h - 3}" rx="{r}" fill="{darker(colour, 0.45)}"/>\n'
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 3}" rx="{r}" fill="url(#{gid})"/>\n'
        f'<rect x="6" y="2" width="{w - 12}" height="15" rx="7.5" fill="url(#{gid}Shine)"/>\n'
        f'<rect x="1" y="1" width="{w - 2}" height="{h - 4}" rx="{r - 0.5}" fill="none" stroke="#FFFFFF" '
        'stroke-opacity="0.2"/>\n'
        + icon
    )
    return svg(w, h, body, defs)


def speaker(x, y):
    """A small loudspeaker with two sound waves, its box's left edge at x, its middle at y."""
    return (
        f'<path d="M {x} {y - 3.5} L {x + 4} {y - 3.5} L {x + 9} {y - 8} L {x + 9} {y + 8} L {x + 4} {y + 3.5} '
        f'L {x} {y + 3.5} Z" fill="#FFFFFF" fill-opacity="0.9"/>\n'
        f'<path d="M {x + 12} {y - 4} Q {x + 15} {y} {x + 12} {y + 4}" fill="none" stroke="#FFFFFF" '
        'stroke-opacity="0.9" stroke-width="1.6" stroke-linecap="round"/>\n'
        f'<path d="M {x + 15} {y - 7.5} Q {x + 20.5} {y} {x + 15} {y + 7.5}" fill="none" stroke="#FFFFFF" '
        'stroke-opacity="0.6" stroke-width="1.6" stroke-linecap="round"/>\n'
    )


def main_menu_button():
    return pill(TEAL, "menuPill")


def sound_button():
    return pill("#4A5F78", "soundPill", speaker(16, 18.5))


TILE_COLOURS = [TEAL, AMBER, DEEP_BLUE, GREEN, TEAL, "#C0453A", AMBER]


def tile(x, y, size, colour, label, font_size, gid, angle=0, label_fill="#FFFFFF"):
    """A small key like a grid cell, with a label, turned by angle degrees about its middle."""
    r = size * RADIUS / CELL
    lip = max(1.5, size / 22)
    cx, cy = x + size / 2, y + size / 2
    return (
        f'<g transform="rotate({angle} {f(cx)} {f(cy)})">'
        f'<rect x="{f(x)}" y="{f(y + lip + 1)}" width="{f(size)}" height="{f(size)}" rx="{f(r)}" '
        'fill="#000000" fill-opacity="0.25"/>'
        f'<rect x="{f(x)}" y="{f(y + lip)}" width="{f(size)}" height="{f(size - lip)}" rx="{f(r)}" '
        f'fill="{darker(colour, 0.42)}"/>'
        f'<rect x="{f(x)}" y="{f(y)}" width="{f(size)}" height="{f(size - lip)}" rx="{f(r)}" fill="url(#{gid})"/>'
        f'<rect x="{f(x + 0.5)}" y="{f(y + 0.5)}" width="{f(size - 1)}" height="{f(size - lip - 1)}" '
        f'rx="{f(r - 0.5)}" fill="none" stroke="#FFFFFF" stroke-opacity="0.22"/>'
        + text(f(cx), f(y + (size - lip) / 2 + font_size * 0.36), label, font_size, label_fill).rstrip("\n")
        + "</g>\n"
    )


def tile_gradients(prefix):
    """One face gradient per palette colour, named prefix0, prefix1, ..."""
    return "".join(
        vgrad(f"{prefix}{i}", [(0, lighter(c, 0.25)), (0.55, c), (1, darker(c, 0.12))])
        for i, c in enumerate(TILE_COLOURS)
    )


def word_tiles(prefix, x0, y0, size, gap, font_size, tilt):
    """QUILLIX on seven tiles that lean and bob a little, like a hand of letter tiles."""
    out = ""
    bob = [0, -3, 2, -2, 3, -1, 1]
    lean = [-tilt, tilt * 0.6, -tilt * 0.4, tilt, -tilt * 0.7, tilt * 0.5, -tilt * 0.9]
    for i, letter in enumerate("QUILLIX"):
        out += tile(x0 + i * (size + gap), y0 + bob[i] * size / 40, size, TILE_COLOURS[i], letter, font_size,
                    f"{prefix}{i}", lean[i])
    return out


def title_picture():
    """The main menu's title: the name on tiles under a little sum, numbers scattered around."""
    w, h = 320, 220
    defs = tile_gradients("titleTile") + rgrad("titleGlow", [(0, TEAL, 0.35), (1, TEAL, 0)], r=0.5)
    body = '<ellipse cx="160" cy="112" rx="170" ry="80" fill="url(#titleGlow)"/>\n'
    # Faint numbers drifting around the name.
    for x, y, s, size, angle, op in [
        (22, 40, "7", 22, -14, 0.18), (292, 52, "3", 20, 12, 0.16), (48, 196, "9", 18, 10, 0.14),
        (276, 190, "4", 24, -8, 0.16), (12, 120, "+", 20, 0, 0.14), (306, 130, "−", 22, 0, 0.14),
        (120, 206, "2", 14, -6, 0.12), (210, 34, "×", 16, 0, 0.12), (252, 210, "=", 16, 0, 0.12),
    ]:
        body += text(x, y, s, size, TEXT, extra=f' fill-opacity="{op}" transform="rotate({angle} {x} {y})"')
    # A small sum over the name: 8 + 5 = 13, in key shapes.
    small = 28
    body += tile(76, 22, small, TEAL, "8", 16, "titleTile0", -6)
    body += text(121, 43, "+", 22, GOLD)
    body += tile(132, 22, small, TEAL, "5", 16, "titleTile4", 5)
    body += text(177, 43, "=", 22, GOLD)
    body += tile(190, 20, small + 4, AMBER, "13", 15, "titleTile1", -4)
    # The name.
    body += word_tiles("titleTile", 15, 86, 38, 4.3, 25, 5)
    body += text(160, 178, "TAP THE PAIRS BEFORE TIME RUNS OUT", 10.5, TEXT_SOFT,
                 extra=' letter-spacing="1.6"')
    body += ('<path d="M 70 190 L 250 190" stroke="#FFFFFF" stroke-opacity="0.12" stroke-width="1"/>\n')
    return svg(w, h, body, defs)


def ingame_logo():
    """The pause overlay's logo: the name on small tiles."""
    w, h = 200, 60
    defs = tile_gradients("logoTile")
    body = word_tiles("logoTile", 8, 14, 24, 3.3, 15, 4)
    body += text(100, 56, "PAUSED", 8.5, TEXT_SOFT, extra=' letter-spacing="3"')
    return svg(w, h, body, defs)


def menu_background():
    w, h = 320, 480
    defs, body = slate_background(w, h, "menu")
    defs += rgrad("menuGlow", [(0, "#3A8FBF", 0.22), (1, "#3A8FBF", 0)], r=0.5)
    body += '<ellipse cx="160" cy="110" rx="230" ry="170" fill="url(#menuGlow)"/>\n'
    # Big, faint operators behind the buttons.
    for x, y, s, size, angle in [(40, 300, "+", 90, -10), (286, 350, "−", 100, 0), (64, 460, "×", 80, 12),
                                 (270, 470, "=", 80, -6), (160, 420, "÷", 70, 0)]:
        body += text(x, y, s, size, "#FFFFFF", extra=f' fill-opacity="0.035" transform="rotate({angle} {x} {y})"')
    body += '<rect x="0" y="476" width="320" height="4" fill="#000000" fill-opacity="0.2"/>\n'
    return svg(w, h, body, defs)


def flipside_background():
    """The play screen: slate with its grid, a heads-up band along the top."""
    w, h = 320, 480
    defs, body = slate_background(w, h, "play")
    defs += vgrad("playBand", [(0, "#0E151C", 0.55), (1, "#0E151C", 0.25)])
    body += (
        '<rect x="0" y="0" width="320" height="60" fill="url(#playBand)"/>\n'
        '<rect x="0" y="60" width="320" height="1" fill="#FFFFFF" fill-opacity="0.08"/>\n'
        '<rect x="0" y="61" width="320" height="2" fill="#000000" fill-opacity="0.15"/>\n'
    )
    return svg(w, h, body, defs)


def placeholder():
    """An empty place in the task line: a dashed key outline."""
    body = (
        '<rect x="3" y="3" width="38" height="38" rx="7" fill="#FFFFFF" fill-opacity="0.05" stroke="#A9B6C4" '
        'stroke-opacity="0.7" stroke-width="1.6" stroke-dasharray="4.2 3.2" stroke-linecap="round"/>\n'
    )
    return svg(44, 44, body)


def pause_button():
    defs = vgrad("pauseFace", [(0, lighter(SLATE_LIGHT, 0.18)), (1, darker(SLATE_LIGHT, 0.1))])
    body = (
        '<circle cx="22" cy="23.5" r="18" fill="#000000" fill-opacity="0.3"/>\n'
        '<circle cx="22" cy="22" r="18" fill="url(#pauseFace)"/>\n'
        '<circle cx="22" cy="22" r="17.5" fill="none" stroke="#FFFFFF" stroke-opacity="0.2"/>\n'
        '<rect x="15.5" y="14" width="4.8" height="16" rx="1.6" fill="#FFFFFF" fill-opacity="0.92"/>\n'
        '<rect x="23.7" y="14" width="4.8" height="16" rx="1.6" fill="#FFFFFF" fill-opacity="0.92"/>\n'
    )
    return svg(44, 44, body, defs)


# Game-over panel -----------------------------------------------------------------

PAPER_W, PAPER_H = 320, 232
TRACK_X, TRACK_W, TRACK_H = 120, 176, 16
BAR_W, BAR_H = 8, 10
ROWS = [("Total", 35), ("Speed", 130), ("Attention", 160), ("Reaction", 190)]


def gameover_background():
    w, h = 320, 480
    defs, body = slate_background(w, h, "over")
    defs += rgrad("overGlow", [(0, GOLD, 0.20), (1, GOLD, 0)], r=0.5)
    body += '<ellipse cx="160" cy="60" rx="220" ry="120" fill="url(#overGlow)"/>\n'
    # Confetti of little keys and signs along the top.
    for x, y, c, angle, size in [(18, 14, TEAL, -20, 9), (52, 96, AMBER, 15, 7), (292, 18, GREEN, 25, 9),
                                 (268, 100, DEEP_BLUE, -10, 7), (110, 8, "#C0453A", 30, 6), (214, 10, AMBER, -35, 6),
                                 (300, 66, TEAL, 40, 6), (10, 62, GREEN, -5, 6)]:
        body += (f'<rect x="{x}" y="{y}" width="{size}" height="{size}" rx="2" fill="{c}" fill-opacity="0.55" '
                 f'transform="rotate({angle} {x + size / 2} {y + size / 2})"/>\n')
    for x, y, sgn, size in [(82, 30, "+", 14), (246, 40, "−", 16), (150, 8, "×", 10), (36, 40, "=", 12)]:
        body += text(x, y, sgn, size, GOLD, extra=' fill-opacity="0.35"')
    return svg(w, h, body, defs)


def gameover_paper():
    """A sheet of graph paper with the captions of the four bar rows and a small legend."""
    w, h = PAPER_W, PAPER_H
    x0, y0, x1, y1 = 8, 4, 312, 228
    defs = (
        '<pattern id="paperGrid" width="10" height="10" patternUnits="userSpaceOnUse" x="8" y="4">'
        '<path d="M 10 0 L 0 0 0 10" fill="none" stroke="#9FC3DD" stroke-opacity="0.35" stroke-width="0.5"/>'
        "</pattern>\n"
        + vgrad("paperFace", [(0, "#FBF8F0"), (1, "#EEE8D9")])
        + f'<clipPath id="paperClip"><rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="5"/></clipPath>\n'
    )
    body = (
        f'<rect x="{x0 + 1}" y="{y0 + 3}" width="{x1 - x0}" height="{y1 - y0}" rx="5" fill="#000000" '
        'fill-opacity="0.35"/>\n'
        f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="5" fill="url(#paperFace)"/>\n'
        f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="url(#paperGrid)" '
        'clip-path="url(#paperClip)"/>\n'
        # Two strips of tape hold the sheet.
        '<rect x="26" y="-2" width="34" height="11" fill="#FFF6C8" fill-opacity="0.75" transform="rotate(-8 43 3)"/>\n'
        '<rect x="260" y="-2" width="34" height="11" fill="#FFF6C8" fill-opacity="0.75" transform="rotate(7 277 3)"/>\n'
    )
    # Legend along the top edge.
    body += text(22, 24, "THIS GAME", 9, INK, anchor="start", extra=' letter-spacing="1.5"')
    lx = 172
    for label, colour in [("now", "#2A7FA8"), ("better", "#4FA84A"), ("worse", "#D0524A")]:
        body += f'<rect x="{lx}" y="16" width="9" height="9" rx="2" fill="{colour}"/>\n'
        body += text(lx + 12, 24, label, 9, INK, weight="normal", anchor="start")
        lx += 12 + len(label) * 5.2 + 10
    # Row captions, right-aligned just left of the tracks.
    for label, y in ROWS:
        size = 13 if label == "Total" else 12
        body += text(TRACK_X - 8, y + 12, label, size, INK, anchor="end")
    # A line between the total and the three figures, and a scale under the tracks.
    body += '<path d="M 22 124.5 L 298 124.5" stroke="#4A5562" stroke-opacity="0.18" stroke-width="1"/>\n'
    for pct in (0, 50, 100):
        x = TRACK_X + 3 + pct * 1.7
        body += f'<path d="M {f(x)} 208 L {f(x)} 212" stroke="{INK}" stroke-opacity="0.5" stroke-width="0.8"/>\n'
        body += text(f(x), 221, f"{pct}%", 7.5, INK, weight="normal", extra=' fill-opacity="0.8"')
    return svg(w, h, body, defs)


def stat_track():
    """The recessed track of one bar row; the bars sit 3 points inside it."""
    w, h = TRACK_W, TRACK_H
    defs = vgrad("trackFace", [(0, "#C9C3B4"), (1, "#DDD8CB")])
    body = (
        f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="4" fill="url(#trackFace)" stroke="#A79F8D" '
        'stroke-opacity="0.8"/>\n'
        f'<rect x="2" y="1.5" width="{w - 4}" height="2" rx="1" fill="#000000" fill-opacity="0.08"/>\n'
    )
    return svg(w, h, body, defs)


def stat_bar(colour, gid):
    """A bar piece that the game stretches sideways: a vertical gradient only, so it stretches cleanly."""
    defs = vgrad(gid, [(0, lighter(colour, 0.3)), (0.45, colour), (1, darker(colour, 0.18))])
    body = (
        f'<rect width="{BAR_W}" height="{BAR_H}" fill="url(#{gid})"/>\n'
        f'<rect width="{BAR_W}" height="1" fill="#FFFFFF" fill-opacity="0.35"/>\n'
    )
    return svg(BAR_W, BAR_H, body, defs)


# How to play ---------------------------------------------------------------------

# Advance widths of the sans face in thousandths of an em, enough to wrap lines.
_WIDTHS = dict(zip(
    " !\"%'()+,-./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
    [278, 278, 355, 889, 191, 333, 333, 584, 278, 333, 278, 278] + [556] * 10
    + [278, 278, 584, 556]
    + [667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611,
       722, 667, 944, 667, 667, 611]
    + [556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278,
       556, 500, 722, 500, 500, 500],
))


def text_width(s, size, bold=False):
    w = sum(_WIDTHS.get(ch, 584) for ch in s) * size / 1000
    return w * (1.08 if bold else 1.0)


def wrap(s, size, width, bold=False):
    lines, line = [], ""
    # Only plain spaces break lines; a no-break space keeps "x 25" together.
    for word in s.split(" "):
        trial = (line + " " + word).strip()
        if text_width(trial, size, bold) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def embed(content, x, y, size=None, prefix=""):
    """Places another picture of the game inside this one, optionally scaled to size points wide.

    Its ids get a prefix so that several copies can live in one file.
    """
    import re
    head, rest = content.split("<svg ", 1)
    attrs, inner = rest.split(">", 1)
    inner = inner.rsplit("</svg>", 1)[0]
    w = float(re.search(r'width="([\d.]+)"', attrs).group(1))
    h = float(re.search(r'height="([\d.]+)"', attrs).group(1))
    if prefix:
        inner = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', inner)
        inner = re.sub(r'url\(#([^)]+)\)', lambda m: f'url(#{prefix}{m.group(1)})', inner)
    sw = size if size else w
    sh = h * sw / w
    return (f'<svg x="{f(x)}" y="{f(y)}" width="{f(sw)}" height="{f(sh)}" viewBox="0 0 {f(w)} {f(h)}" '
            f'overflow="visible">{inner}</svg>\n')


def wedge_path(cx, cy, r, sweep, colour):
    if sweep >= 360:
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>\n'
    a = math.radians(sweep - 90)
    x, y = cx + r * math.cos(a), cy + r * math.sin(a)
    return (f'<path d="M {cx} {cy} L {cx} {cy - r} A {r} {r} 0 {1 if sweep > 180 else 0} 1 {f(x)} {f(y)} Z" '
            f'fill="{colour}"/>\n')


class Page:
    """A tall picture laid out top to bottom: headings, wrapped paragraphs and drawings."""

    MARGIN = 18
    WIDTH = 320

    def __init__(self):
        self.y = 0.0
        self.body = ""
        self.section = 0
        self.copies = 0

    def copy_prefix(self):
        self.copies += 1
        return f"c{self.copies}_"

    def space(self, h):
        self.y += h

    def heading(self, title):
        self.section += 1
        y = self.y + 18
        self.body += (
            f'<path d="M {self.MARGIN} {f(y - 20)} L {self.WIDTH - self.MARGIN} {f(y - 20)}" stroke="#FFFFFF" '
            'stroke-opacity="0.08"/>\n'
            f'<circle cx="{self.MARGIN + 11}" cy="{f(y + 1)}" r="11" fill="{GOLD}"/>\n'
            + text(self.MARGIN + 11, f(y + 6), str(self.section), 13, SLATE_DEEP)
            + text(self.MARGIN + 30, f(y + 7), title, 17, "#FFFFFF", anchor="start")
        )
        self.y = y + 26

    def para(self, s, size=12.5, fill=TEXT, x=None, width=None, lead=17, bold=False, anchor="start"):
        x = self.MARGIN if x is None else x
        width = (self.WIDTH - 2 * self.MARGIN) if width is None else width
        for line in wrap(s, size, width, bold):
            self.y += lead
            self.body += text(f(x), f(self.y - 4), line, size, fill, weight="bold" if bold else "normal",
                              anchor=anchor)
        self.y += 4

    def key(self, name, x, y, label="", size=36, label_fill="#FFFFFF"):
        """A grid cell of the game, scaled down, with its number."""
        self.body += embed(pictures_cells()[name], x, y, size, self.copy_prefix())
        if label:
            self.body += text(f(x + size / 2), f(y + size / 2 + size * 0.17), label, size * 0.4, label_fill)

    def badge(self, name, x, y, size=44):
        self.body += embed(badge_svg(name), x, y, size, self.copy_prefix())

    def dial(self, x, y, sweep, colour, size=44):
        k = size / DIAL
        p = self.copy_prefix()
        self.body += embed(timer_background(), x, y, size, p + "b")
        self.body += (f'<g transform="translate({f(x)} {f(y)}) scale({f(k)})">'
                      + wedge_path(27, 27, 27, sweep, colour).rstrip("\n") + "</g>\n")
        self.body += embed(timer_center(), x, y, size, p + "c")
        self.body += embed(timer_overlay(), x, y, size, p + "o")

    def mark(self, x, y, good):
        """A round tick or cross after an example."""
        if good:
            self.body += (f'<circle cx="{f(x)}" cy="{f(y)}" r="9" fill="#4FA84A"/>'
                          f'<path d="M {f(x - 4.5)} {f(y)} L {f(x - 1.2)} {f(y + 3.5)} L {f(x + 4.8)} {f(y - 3.8)}" '
                          'fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round" '
                          'stroke-linejoin="round"/>\n')
        else:
            self.body += (f'<circle cx="{f(x)}" cy="{f(y)}" r="9" fill="#D0524A"/>'
                          f'<path d="M {f(x - 3.6)} {f(y - 3.6)} L {f(x + 3.6)} {f(y + 3.6)} M {f(x + 3.6)} '
                          f'{f(y - 3.6)} L {f(x - 3.6)} {f(y + 3.6)}" stroke="#FFFFFF" stroke-width="2.2" '
                          'stroke-linecap="round"/>\n')

    def pair_example(self, a, op, b, result, good, note):
        """One worked pair: two picked keys, the sum, a tick or cross and a short note."""
        y = self.y
        x = self.MARGIN
        self.key("buttonPressed", x, y, a)
        self.body += text(x + 48, y + 26, op, 20, GOLD)
        self.key("buttonPressed", x + 60, y, b)
        self.body += text(x + 104, y + 25, "=", 18, TEXT_SOFT)
        self.body += text(x + 116, y + 25, result, 18, "#FFFFFF", anchor="start")
        self.mark(x + 160, y + 18, good)
        top = self.y
        self.y = y - 6
        lines = wrap(note, 11, 106)
        self.y = y + 18 - (len(lines) * 14) / 2 + 2
        for line in lines:
            self.y += 14
            self.body += text(x + 176, f(self.y - 4), line, 11, TEXT_SOFT, weight="normal", anchor="start")
        self.y = max(top + 46, self.y + 8)

    def power(self, name, title, what):
        y = self.y
        self.badge(name, self.MARGIN, y, 46)
        self.body += text(self.MARGIN + 58, f(y + 15), title, 13.5, "#FFFFFF", anchor="start")
        self.y = y + 18
        self.para(what, 11.5, TEXT_SOFT, x=self.MARGIN + 58, width=self.WIDTH - 2 * self.MARGIN - 58, lead=15)
        self.y = max(self.y + 6, y + 56)

    def stat_row(self, caption, value, change, y):
        x = 100
        self.body += text(x - 8, f(y + 12), caption, 12, "#FFFFFF", anchor="end")
        self.body += embed(stat_track(), x, y, None, self.copy_prefix())
        v = value * 1.7
        self.body += embed(stat_bar("#2A7FA8", "b"), x + 3, y + 3, None, self.copy_prefix()).replace(
            'width="8"', f'width="{f(v)}"', 1).replace('viewBox="0 0 8 10"', 'viewBox="0 0 8 10" preserveAspectRatio="none"', 1)
        end = x + 3 + v
        length = abs(change) * 1.7
        left = end - length if change > 0 else end
        colour = ("#4FA84A", "g") if change > 0 else ("#D0524A", "r")
        self.body += embed(stat_bar(colour[0], colour[1]), left, y + 3, None, self.copy_prefix()).replace(
            'width="8"', f'width="{f(length)}"', 1).replace('viewBox="0 0 8 10"', 'viewBox="0 0 8 10" preserveAspectRatio="none"', 1)

    def svg(self, defs=""):
        h = math.ceil(self.y)
        bg_defs, bg = slate_background(self.WIDTH, h, "how")
        return svg(self.WIDTH, h, bg + self.body, bg_defs + defs)


def pictures_cells():
    return {
        "button": cell(TEAL, "buttonFace"),
        "buttonPressed": cell(AMBER, "pressedFace", pressed=True, gloss=0.22),
        "buttonMathPower": cell(DEEP_BLUE, "mathFace", inner=("#7FB6FF", 0.55)),
        "hint": cell(GREEN, "hintFace", glow="#EFFFD8", inner=("#FFFFFF", 0.55)),
        "buttonDeactivated": cell_matched(),
        "dead": cell_dead(),
    }


def how_to_play():
    pg = Page()
    defs = tile_gradients("howTile")
    pg.body += word_tiles("howTile", 43, 24, 30, 4, 20, 4)
    pg.y = 92
    pg.body += text(160, 92, "How to play", 24, "#FFFFFF")
    pg.y = 100
    pg.para("Find the pairs before the clock runs out.", 13, TEXT_SOFT, x=160, anchor="middle")
    pg.space(22)

    pg.heading("Make the target")
    pg.para("Every round shows a grid of numbers and a task: an operator and a target number. "
            "Tap two numbers that make the target. A picked number turns amber; tap it again to let go "
            "of your picks.")
    pg.space(6)
    pg.para("In a + round the two numbers add up to the target, in either order:", 12, TEXT_SOFT, lead=16)
    pg.space(4)
    pg.pair_example("7", "+", "5", "12", True, "7 then 5 makes 12.")
    pg.pair_example("5", "+", "7", "12", True, "5 then 7 is just as good.")
    pg.para("In a − round the larger number minus the smaller one is the target, and you tap the larger "
            "one first:", 12, TEXT_SOFT, lead=16)
    pg.space(4)
    pg.pair_example("9", "−", "4", "5", True, "Larger first: right.")
    pg.pair_example("4", "−", "9", "5", False, "Smaller first: a wrong pair.")
    pg.pair_example("0", "−", "5", "5", True, "With a 0, either order counts.")
    pg.para("Easy plays + only, on a 4 × 4 grid. Intermediate, Hard, Expert and Unending mix + and − on a "
            "5 × 5 grid. A right pair clears both numbers:", 12, TEXT_SOFT, lead=16)
    pg.space(6)
    x = pg.MARGIN
    y = pg.y
    pg.key("button", x, y, "8")
    pg.key("button", x + 42, y, "3")
    pg.body += text(x + 100, y + 24, "→", 20, GOLD)
    pg.key("buttonDeactivated", x + 120, y)
    pg.key("buttonDeactivated", x + 162, y)
    pg.body += text(x + 212, y + 16, "11 made:", 11, TEXT_SOFT, weight="normal", anchor="start")
    pg.body += text(x + 212, y + 30, "both gone", 11, TEXT_SOFT, weight="normal", anchor="start")
    pg.y = y + 50
    pg.para("Find every pair and the next grid slides in at once.", 12, TEXT_SOFT, lead=16)
    pg.space(22)

    pg.heading("Beat the clock")
    y = pg.y
    pg.dial(pg.MARGIN, y, 360, "#418A27")
    pg.dial(pg.MARGIN + 52, y, 230, "#418A27")
    pg.dial(pg.MARGIN + 104, y, 70, "#418A27")
    pg.dial(pg.MARGIN + 178, y, 250, "#004CC2")
    pg.body += text(pg.MARGIN + 200, y + 60, "Math Power", 10, TEXT_SOFT, weight="normal")
    pg.body += text(pg.MARGIN + 74, y + 60, "time running down", 10, TEXT_SOFT, weight="normal")
    pg.y = y + 70
    pg.para("Each round runs against the clock. The dial in the top left corner empties as the seconds go; "
            "it turns blue while Math Power is on. Every right pair wins seconds back. At 0 the round is over. "
            "With sound on, the screen shakes in the last five seconds to warn you.")
    pg.para("A game has 12 rounds. Unending goes on and on.", 12, TEXT_SOFT, lead=16)
    pg.space(22)

    pg.heading("Points and the multiplier")
    pg.para("A right pair scores more the more seconds are left, plus a bonus on the harder levels, and all "
            "of it is multiplied by the multiplier:")
    pg.space(4)
    y = pg.y
    pg.body += (f'<rect x="{pg.MARGIN}" y="{y}" width="{320 - 2 * pg.MARGIN}" height="34" rx="8" fill="#000000" '
                'fill-opacity="0.25" stroke="#FFFFFF" stroke-opacity="0.1"/>\n')
    pg.body += text(160, y + 21.5, "(100 + 2 × seconds + bonus) × multiplier ÷ 8", 11.5, GOLD)
    pg.y = y + 46
    y = pg.y
    x = pg.MARGIN + 8
    for i, m in enumerate(["x 1", "x 2", "x 3", "x 4"]):
        cx = x + i * 72
        pg.body += (f'<rect x="{cx}" y="{y}" width="48" height="28" rx="14" fill="{DEEP_BLUE if i == 3 else SLATE_LIGHT}" '
                    'stroke="#FFFFFF" stroke-opacity="0.15"/>\n')
        pg.body += text(cx + 24, y + 19, m, 14, "#FFFFFF")
        if i < 3:
            pg.body += text(cx + 60, y + 19, "›", 18, GOLD)
    pg.y = y + 36
    pg.para("Each right pair raises the multiplier by one, up to x\u00a025. Keep a run going without mistakes "
            "and the points pile up.", 12, TEXT_SOFT, lead=16)
    pg.space(22)

    pg.heading("Mistakes cost")
    y = pg.y
    pg.body += (f'<rect x="{pg.MARGIN}" y="{y}" width="{320 - 2 * pg.MARGIN}" height="112" rx="10" fill="#C0453A" '
                'fill-opacity="0.12" stroke="#C0453A" stroke-opacity="0.45"/>\n')
    pg.key("buttonPressed", pg.MARGIN + 12, y + 12, "4", 30)
    pg.key("buttonPressed", pg.MARGIN + 46, y + 12, "9", 30)
    pg.y = y + 4
    pg.para("A wrong pair: −30 points, −1\u00a0second, and the multiplier drops back to x\u00a01.", 12, TEXT,
            x=pg.MARGIN + 88, width=180, lead=16)
    pg.key("dead", pg.MARGIN + 12, y + 64, "6", 30)
    pg.key("dead", pg.MARGIN + 46, y + 64, "2", 30)
    pg.y = y + 56
    pg.para("Numbers still on the grid when the clock runs out: −30 points each.", 12, TEXT,
            x=pg.MARGIN + 88, width=180, lead=16)
    pg.y = y + 112 + 6
    pg.para("Your score never drops below 0.", 12, TEXT_SOFT, lead=16)
    pg.space(22)

    pg.heading("Power-ups")
    pg.para("On a 5 × 5 grid every round starts with a power-up in the middle, and now and then another one "
            "pops up where a pair was cleared. Tap it to use it, quickly: a power-up disappears after five "
            "seconds.")
    pg.space(8)
    pg.power("mathPowerButton", "Math Power",
             "Doubles the multiplier (up to x\u00a050) and for ten seconds every right pair raises it by two; "
             "the numbers turn deep blue. When it ends, the multiplier is halved.")
    pg.power("timeIncreaseButton", "Time increase", "Five more seconds on the clock.")
    pg.power("timeDecreaseButton", "Time decrease", "Three seconds off the clock. Leave it alone if you can!")
    pg.power("multiplierResetButton", "Multiplier reset", "The multiplier goes back to x\u00a01.")
    pg.power("hintButton", "Hint", "Marks one pair that works in green. Tap both to score it.")
    y = pg.y
    pg.key("hint", pg.MARGIN + 58, y, "6", 32)
    pg.key("hint", pg.MARGIN + 94, y, "9", 32)
    pg.body += text(pg.MARGIN + 138, y + 21, "6 + 9 = 15", 12, TEXT_SOFT, weight="normal", anchor="start")
    pg.y = y + 44
    pg.power("powerUpQuestionMark", "Mystery",
             "One power-up in four hides behind a question mark. It is still one of the five: tap it and see.")
    pg.space(16)

    pg.heading("After the last round")
    pg.para("You see your score and three figures, each out of 100%, next to the ones of your last game:")
    pg.space(6)
    y = pg.y
    pg.stat_row("Speed", 62, 10, y)
    pg.stat_row("Attention", 80, -6, y + 26)
    pg.stat_row("Reaction", 92, 4, y + 52)
    pg.y = y + 78
    pg.para("Speed: how quickly you cleared the grids. Attention: how many of your pairs were right; wrong "
            "pairs and numbers left over count against it. Reaction: your quickest pair. The total is the "
            "average of the three.", 12, TEXT_SOFT, lead=16)
    pg.para("Green shows what you gained since last time, red what you lost.", 12, TEXT_SOFT, lead=16)
    pg.space(26)
    pg.body += text(160, f(pg.y), "Good luck!", 20, GOLD)
    pg.space(40)
    return pg.svg(defs)


# All pictures -------------------------------------------------------------------

def pictures():
    out = {
        **pictures_cells(),
        "timer_background": timer_background(),
        "timer-center": timer_center(),
        "timerOverlay": timer_overlay(),
        "circle": touch_circle(),
        "mainmenu_buttons": main_menu_button(),
        "soundbutton": sound_button(),
        "numbers": title_picture(),
        "ingame_logo": ingame_logo(),
        "menu_background": menu_background(),
        "flipside_background": flipside_background(),
        "placeholder": placeholder(),
        "pause": pause_button(),
        "gameover_background": gameover_background(),
        "gameover_paper": gameover_paper(),
        "statbar": stat_track(),
        "statbarblue": stat_bar("#2A7FA8", "barBlue"),
        "statbargreen": stat_bar("#4FA84A", "barGreen"),
        "statbarred": stat_bar("#D0524A", "barRed"),
        "howtoplay": how_to_play(),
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
    if len(sys.argv) > 1:
        OUT = sys.argv[1]
    sys.exit(main())
