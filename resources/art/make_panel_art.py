#!/usr/bin/env python3
"""Writes the two panel-art sources, gloomwick_dark.svg and gloomwick_light.svg.

Both themes share one drawing: a night cemetery (moon, bare trees, tombstones,
a crypt, an iron fence, fog) behind the legend boxes of the editor. Every box,
well and trough is placed on the editor's 1024 x 421 layout, so the controls
that the editor draws on top land inside them. Only colours differ per theme.

The scene is generated from fixed random seeds, so running this again gives the
same files. Render them with tools/render-art.sh afterwards.
"""

import math
import os
import random
from xml.sax.saxutils import escape

W, H = 1024, 421

LEGEND_FONT = "'Manrope', 'Inter', 'Cantarell', 'DejaVu Sans', sans-serif"
TITLE_FONT = "'Fantasma', 'League Spartan', 'Manrope', 'DejaVu Sans', sans-serif"

#==============================================================================
# Layout of the editor's controls (design units) that the art is built around.

KNOB_Y, KNOB_SIZE = 316, 58
KNOB_XS = [300 + 99 * i for i in range(6)]
KNOB_CAPTIONS = ["RHYTHM & MOVEMENT", "HORROR & TENSION", "CHORUS & SHINE",
                 "ATTACK & IMPACT", "REVERB & DELAY", "TAPE & VINYL"]
KNOB_TITLES = ["GROOVE", "FRIGHT", "NEON", "PUNCH", "SPACE", "AGE"]

DECK = (272, 254, 638, 148)
VOLUME_KNOB = (930, 321, 60, 60)
METER = (936, 102, 57, 147)
HELP_BUTTON = (964, 26, 36, 24)
THEME_BUTTON = (850, 26, 50, 24)

# Rotary sweep of the knobs, radians clockwise from 12 o'clock.
ARC_START, ARC_END = 1.18 * math.pi, 2.82 * math.pi

#==============================================================================
# Palettes

DARK = dict(
    name="dark",
    bg="#07070b", accent="#b4ff00", text="#edf4d8", dim="#a6aa9a",
    sky=[(0.0, "#07050d"), (0.30, "#100a1d"), (0.62, "#1d1031"), (0.80, "#2b1543"), (1.0, "#0b0713")],
    horizon_glow="#7b2fc0", horizon_glow_op=0.40,
    star="#eef7dc", star_op=0.9, star_accent="#b4ff00",
    moon_in="#fbffe6", moon_out="#d5f58e", moon_crater="#b3d46a", moon_crater_op=0.55, moon_rim="#fbffe6",
    moon_glow="#b4ff00", moon_glow_op=0.26, moon_glow2="#8c2cc5", moon_glow2_op=0.30,
    far_hill="#1a0e2b", far_hill2="#130a21", far_stone="#1c1030",
    mid="#0d0817", near="#07050c", ground_low="#050308", tree="#050309", tree_far="#120a1f",
    rim="#a052e6", rim_op=0.55, lit="#c6ff4a", lit_op=0.75,
    crypt_door="#b4ff00",
    cloud="#3a1b5c", cloud_op=1.0, cloud_lit="#d9ff8a", cloud_lit_op=0.35,
    fog="#7434b0", fog_op=0.20, fog_hi="#b27be8", fog_hi_op=0.10,
    wisp="#c8ff3a", bat="#050309",
    box_fill="#070910", box_fill_op=0.80, box_stroke_op=0.42, box_inner="#ffffff", box_inner_op=0.05,
    heading="#b4ff00", caption="#a6aa9a", legend_op=1.0,
    well_in="#010204", well_out="#121622", well_ring_op=0.30, tick="#a6aa9a", tick_op=0.45, tick_major_op=0.85,
    trough_in="#010204", trough_out="#0d1018", hot="#ff9b00",
    deck_fill="#080b12", deck_fill_op=0.94, deck_line="#ffffff", deck_line_op=0.04, deck_stroke_op=0.42,
    title_stops=[(0.0, "#f4ffd6"), (0.48, "#c9ff3c"), (0.52, "#a6ee00"), (1.0, "#5d8c00")],
    title_glow="#b4ff00", title_glow_op=0.55, title_shadow="#6d1fb0", title_shadow_op=0.95,
    title_edge="#1a2a00",
    subtitle="#c9b6e4",
    vignette="#000000", vignette_op=0.75,
)

LIGHT = dict(
    name="light",
    bg="#f4eee7", accent="#8c2cc5", text="#18131a", dim="#6c626b",
    sky=[(0.0, "#f6f3f2"), (0.40, "#f1ecef"), (0.72, "#e8dcef"), (0.88, "#e1d1ec"), (1.0, "#f1ebee")],
    horizon_glow="#c39be6", horizon_glow_op=0.45,
    star="#a47fcb", star_op=0.55, star_accent="#8c2cc5",
    moon_in="#ffffff", moon_out="#f3eafb", moon_crater="#c9b0e4", moon_crater_op=0.75, moon_rim="#a77bd6",
    moon_glow="#b985ec", moon_glow_op=0.50, moon_glow2="#ffffff", moon_glow2_op=0.75,
    far_hill="#ddcfe9", far_hill2="#d3c2e3", far_stone="#cdb9df",
    mid="#b49ccb", near="#8b6aab", ground_low="#c3aed8", tree="#6e4c8f", tree_far="#c4b0d8",
    rim="#ffffff", rim_op=0.65, lit="#ffffff", lit_op=0.85,
    crypt_door="#8c2cc5",
    cloud="#ffffff", cloud_op=1.0, cloud_lit="#c9a6ee", cloud_lit_op=0.5,
    fog="#fbf8fd", fog_op=0.55, fog_hi="#d8c2ec", fog_hi_op=0.35,
    wisp="#9d3ddb", bat="#6e4c8f",
    box_fill="#fbf6f2", box_fill_op=0.9, box_stroke_op=0.38, box_inner="#ffffff", box_inner_op=0.55,
    heading="#8c2cc5", caption="#6c626b", legend_op=1.0,
    well_in="#dcd3d0", well_out="#f3ece6", well_ring_op=0.30, tick="#6c626b", tick_op=0.40, tick_major_op=0.85,
    trough_in="#d9cfcb", trough_out="#f1e9e3", hot="#d24a21",
    deck_fill="#fffbf7", deck_fill_op=0.94, deck_line="#000000", deck_line_op=0.04, deck_stroke_op=0.30,
    title_stops=[(0.0, "#d59bff"), (0.48, "#a244e0"), (0.52, "#8c2cc5"), (1.0, "#4b1373")],
    title_glow="#c08ff0", title_glow_op=0.55, title_shadow="#ffffff", title_shadow_op=0.9,
    title_edge="#3a0f5c",
    subtitle="#6a4f86",
    vignette="#bfb0cc", vignette_op=0.55,
)


def f(v):
    """Compact number formatting for path data."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


#==============================================================================
# Scene pieces


def stars(p):
    rng = random.Random(11)
    out = ['<g id="stars">']
    n = 0
    while n < 95:
        x, y = rng.uniform(0, W), rng.uniform(0, 200)
        # keep the title area clean and thin the stars out towards the horizon
        if 470 < x < 830 and y < 84:
            continue
        if rng.random() < y / 230:
            continue
        r = rng.choice([0.45, 0.55, 0.7, 0.9, 1.15])
        col = p["star_accent"] if rng.random() < 0.18 else p["star"]
        op = p["star_op"] * rng.uniform(0.35, 1.0)
        out.append(f'<circle cx="{f(x)}" cy="{f(y)}" r="{r}" fill="{col}" opacity="{f(op)}"/>')
        n += 1
    # a few twinkles
    for (x, y, s) in [(534, 112, 5), (238, 70, 4), (904, 92, 4), (420, 150, 3.5)]:
        out.append(
            f'<path d="M{f(x)} {f(y - s)} L{f(x + s * 0.18)} {f(y - s * 0.18)} L{f(x + s)} {f(y)} '
            f'L{f(x + s * 0.18)} {f(y + s * 0.18)} L{f(x)} {f(y + s)} L{f(x - s * 0.18)} {f(y + s * 0.18)} '
            f'L{f(x - s)} {f(y)} L{f(x - s * 0.18)} {f(y - s * 0.18)} Z" fill="{p["star"]}" opacity="{f(p["star_op"] * 0.8)}"/>')
    out.append("</g>")
    return "\n".join(out)


MOON = (792, 128, 34)


def moon(p):
    cx, cy, r = MOON
    rng = random.Random(5)
    craters = []
    for (dx, dy, cr) in [(-10, -8, 7), (9, 6, 5.5), (-4, 14, 4), (13, -12, 3.5), (-16, 6, 3), (4, -2, 2.5)]:
        craters.append(f'<circle cx="{f(cx + dx)}" cy="{f(cy + dy)}" r="{cr}" fill="{p["moon_crater"]}" '
                       f'opacity="{f(p["moon_crater_op"] * rng.uniform(0.6, 1.0))}"/>')
    return f'''<g id="moon">
  <circle cx="{cx}" cy="{cy}" r="{r * 4.2}" fill="url(#moonGlow2)"/>
  <circle cx="{cx}" cy="{cy}" r="{r * 2.3}" fill="url(#moonGlow)"/>
  <circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#moonFill)"/>
  <g clip-path="url(#moonClip)" filter="url(#blur1)">{"".join(craters)}</g>
  <circle cx="{cx}" cy="{cy}" r="{r - 0.5}" fill="none" stroke="{p["moon_rim"]}" stroke-width="1" opacity="0.6"/>
</g>'''


def bats(p):
    out = ['<g id="bats" fill="' + p["bat"] + '">']
    for (x, y, s, rot) in [(752, 108, 1.0, -8), (842, 96, 0.75, 10), (718, 148, 0.6, -16), (866, 150, 0.5, 4)]:
        out.append(
            f'<path transform="translate({x} {y}) rotate({rot}) scale({s})" '
            'd="M0 2 C-2 -1 -5 -2 -8 -1 C-10 -3 -13 -3 -16 -5 C-14 -1 -13 1 -14 4 C-11 2 -9 3 -7 5 '
            'C-5 3 -3 3 -1 5 L0 3 L1 5 C3 3 5 3 7 5 C9 3 11 2 14 4 C13 1 14 -1 16 -5 '
            'C13 -3 10 -3 8 -1 C5 -2 2 -1 0 2 Z"/>')
    out.append("</g>")
    return "\n".join(out)


def hills(p):
    # distant hill line with a few tiny far-off crosses and stones
    far = (f'M0 {H} L0 214 C60 204 120 196 190 200 C260 204 300 214 360 210 C430 205 470 192 540 194 '
           f'C610 196 660 208 720 206 C790 203 830 190 900 192 C950 194 990 202 1024 198 L1024 {H} Z')
    far2 = (f'M0 {H} L0 226 C80 220 150 214 230 218 C320 222 380 228 460 222 C540 216 600 220 680 224 '
            f'C760 228 840 218 920 216 C970 215 1000 220 1024 222 L1024 {H} Z')
    out = [f'<path d="{far}" fill="{p["far_hill"]}"/>']
    rng = random.Random(3)
    for x in [296, 332, 388, 452, 508, 566, 700, 742, 868, 930, 986, 40, 96, 150]:
        y = 200 + rng.uniform(2, 12)
        h = rng.uniform(6, 11)
        w = h * rng.uniform(0.45, 0.7)
        if rng.random() < 0.45:
            out.append(f'<path d="M{f(x - 0.8)} {f(y)} h1.6 v{f(-h)} h-1.6 Z M{f(x - w / 2)} {f(y - h * 0.72)} '
                       f'h{f(w)} v1.4 h{f(-w)} Z" fill="{p["far_stone"]}"/>')
        else:
            out.append(f'<path d="M{f(x - w / 2)} {f(y)} v{f(-h + w / 2)} a{f(w / 2)} {f(w / 2)} 0 0 1 {f(w)} 0 '
                       f'v{f(h - w / 2)} Z" fill="{p["far_stone"]}"/>')
    out.append(f'<path d="{far2}" fill="{p["far_hill2"]}"/>')
    return "\n".join(out)


def tree(seed, x, y, height, lean, p, colour, width0, reach=1.0, limbs=None):
    """A bare, gnarled tree: curling limbs that taper to hooked twigs, drawn as round-capped strokes."""
    rng = random.Random(seed)
    segs = []

    def limb(x0, y0, ang, length, width, curl, depth):
        n = max(3, int(length / 9))
        step = length / n
        for i in range(n):
            ang += curl + rng.uniform(-7, 7)
            a = math.radians(ang)
            x1 = x0 + step * math.sin(a)
            y1 = y0 - step * math.cos(a)
            w1 = width * (1 - 0.75 * (i + 1) / n)
            segs.append((max(w1, 0.5) + (width - w1) * 0.5, f"M{f(x0)} {f(y0)} L{f(x1)} {f(y1)}"))
            if depth > 0 and i < n - 1 and rng.random() < (0.55 if depth > 1 else 0.45):
                side = rng.choice([-1, 1])
                limb(x1, y1, ang + side * rng.uniform(30, 58), length * rng.uniform(0.35, 0.6) * (1 - i / n * 0.5),
                     max(w1 * 0.62, 0.6), -side * rng.uniform(1.5, 4.5), depth - 1)
            x0, y0 = x1, y1
            step *= 0.97

    # trunk: leans, bends once, then splits into the main limbs
    a = math.radians(lean)
    tx = x + height * 0.42 * math.sin(a)
    ty = y - height * 0.42 * math.cos(a)
    bend = rng.uniform(-10, 10)
    segs.append((width0, f"M{f(x)} {f(y)} Q{f(x + bend)} {f(y - height * 0.2)} {f(tx)} {f(ty)}"))
    main = [(-rng.uniform(35, 55), 0.62, 0.62), (rng.uniform(28, 48), 0.7, 0.7), (rng.uniform(-10, 10), 0.55, 0.55)]
    for (da, lf, wf) in (limbs or main):
        limb(tx, ty, lean + da, height * lf * reach, width0 * wf, (-1 if da > 0 else 1) * rng.uniform(0.5, 2.5), 3)
    # roots flaring into the ground
    for (dx, wdt) in [(-1, 0.7), (1, 0.7), (-0.5, 0.5), (0.6, 0.45)]:
        segs.append((width0 * wdt, f"M{f(x)} {f(y - 6)} Q{f(x + dx * 6)} {f(y - 1)} {f(x + dx * 16)} {f(y + 2)}"))
    segs.sort(key=lambda s: -s[0])
    out = [f'<g fill="none" stroke="{colour}" stroke-linecap="round" stroke-linejoin="round">']
    for (wdt, d) in segs:
        out.append(f'<path d="{d}" stroke-width="{f(wdt)}"/>')
    out.append("</g>")
    return "\n".join(out)


def stone_path(cx, base, w, h, kind):
    x0, x1, top = cx - w / 2, cx + w / 2, base - h
    if kind == "round":
        return (f"M{f(x0)} {f(base)} L{f(x0)} {f(top + w / 2)} A{f(w / 2)} {f(w / 2)} 0 0 1 {f(x1)} {f(top + w / 2)} "
                f"L{f(x1)} {f(base)} Z")
    if kind == "gothic":
        return (f"M{f(x0)} {f(base)} L{f(x0)} {f(top + w * 0.62)} Q{f(x0)} {f(top + w * 0.12)} {f(cx)} {f(top)} "
                f"Q{f(x1)} {f(top + w * 0.12)} {f(x1)} {f(top + w * 0.62)} L{f(x1)} {f(base)} Z")
    if kind == "slab":
        c = w * 0.18
        return (f"M{f(x0)} {f(base)} L{f(x0)} {f(top + c)} L{f(x0 + c)} {f(top)} L{f(x1 - c)} {f(top)} "
                f"L{f(x1)} {f(top + c)} L{f(x1)} {f(base)} Z")
    if kind == "cross":
        bw = w * 0.3
        arm = top + h * 0.28
        ah = bw
        return (f"M{f(cx - bw / 2)} {f(base)} L{f(cx - bw / 2)} {f(arm + ah)} L{f(x0)} {f(arm + ah)} L{f(x0)} {f(arm)} "
                f"L{f(cx - bw / 2)} {f(arm)} L{f(cx - bw / 2)} {f(top)} L{f(cx + bw / 2)} {f(top)} "
                f"L{f(cx + bw / 2)} {f(arm)} L{f(x1)} {f(arm)} L{f(x1)} {f(arm + ah)} L{f(cx + bw / 2)} {f(arm + ah)} "
                f"L{f(cx + bw / 2)} {f(base)} Z")
    if kind == "celtic":
        # the cross only; its ring is drawn by celtic_ring
        return stone_path(cx, base, w, h, "cross")
    if kind == "obelisk":
        bw = w * 0.56
        tw = w * 0.4
        plinth = h * 0.12
        pyr = h * 0.12
        return (f"M{f(x0)} {f(base)} L{f(x0)} {f(base - plinth)} L{f(cx - bw / 2)} {f(base - plinth)} "
                f"L{f(cx - tw / 2)} {f(top + pyr)} L{f(cx)} {f(top)} L{f(cx + tw / 2)} {f(top + pyr)} "
                f"L{f(cx + bw / 2)} {f(base - plinth)} L{f(x1)} {f(base - plinth)} L{f(x1)} {f(base)} Z")
    raise ValueError(kind)


def celtic_ring(cx, base, w, h):
    """Centre, radius and band width of a celtic cross's ring."""
    bw = w * 0.3
    return cx, base - h + h * 0.28 + bw / 2, w * 0.3, bw * 0.45


def stone_detail(cx, base, w, h, kind, p):
    """Engraved inset line on the larger round and gothic stones."""
    if kind not in ("round", "gothic", "slab") or h < 30:
        return ""
    i = 3.2
    inner = stone_path(cx, base - 7, w - 2 * i, h - i - 7, kind)
    return (f'<path d="{inner}" fill="none" stroke="{p["rim"]}" stroke-width="0.7" opacity="{f(p["rim_op"] * 0.5)}"/>')


def stones(p, layer):
    mx = MOON[0]
    if layer == "mid":
        defs = [(352, 228, 12, 20, "round", -4), (388, 230, 10, 22, "cross", 3), (452, 226, 13, 18, "slab", 0),
                (545, 229, 11, 19, "round", 5), (584, 228, 9, 20, "cross", -3), (716, 226, 12, 19, "gothic", 0),
                (828, 230, 11, 20, "round", -6), (896, 227, 10, 21, "cross", 0), (124, 222, 12, 20, "round", 3),
                (70, 226, 10, 22, "cross", -2), (196, 224, 12, 18, "gothic", 0), (984, 224, 12, 20, "round", 4)]
        fill = p["mid"]
    else:
        defs = [(288, 252, 30, 46, "gothic", -3), (345, 254, 22, 33, "round", 4), (398, 254, 22, 58, "cross", -2),
                (462, 256, 36, 52, "celtic", 0), (520, 255, 26, 34, "round", -7), (560, 254, 16, 26, "slab", 3),
                (742, 255, 26, 38, "round", 5), (788, 256, 20, 66, "obelisk", 0), (842, 254, 30, 44, "gothic", -5),
                (884, 256, 22, 30, "round", 8), (44, 250, 28, 40, "round", -5), (178, 252, 22, 52, "cross", 4),
                (980, 252, 26, 42, "gothic", 3)]
        fill = p["near"]
    out = [f'<g id="stones-{layer}">']
    for (cx, base, w, h, kind, tilt) in defs:
        d = stone_path(cx, base, w, h, kind)
        ring = celtic_ring(cx, base, w, h) if kind == "celtic" else None
        tr = f' transform="rotate({tilt} {cx} {base})"' if tilt else ""
        out.append(f'<g{tr}>')
        if layer == "near":
            # moonlit edge: a lit copy peeks out on the side that faces the moon
            away = -1.3 if cx < mx else 1.3
            shift = f' transform="translate({away} 0.6)"'
            out.append(f'<path d="{d}" fill="{p["lit"]}" opacity="{f(p["lit_op"])}"/>')
            if ring:
                out.append(f'<circle cx="{f(ring[0])}" cy="{f(ring[1])}" r="{f(ring[2])}" fill="none" stroke="{p["lit"]}" '
                           f'stroke-width="{f(ring[3] + 0.4)}" opacity="{f(p["lit_op"])}"/>')
            out.append(f'<g{shift}>')
            out.append(f'<path d="{d}" fill="{fill}"/>')
            if ring:
                out.append(f'<circle cx="{f(ring[0])}" cy="{f(ring[1])}" r="{f(ring[2])}" fill="none" stroke="{fill}" stroke-width="{f(ring[3])}"/>')
            out.append(f'<path d="{d}" fill="url(#stoneShade)"/>')
            out.append(stone_detail(cx, base, w, h, kind, p))
            out.append('</g>')
            out.append(f'<path d="{d}" fill="none" stroke="{p["rim"]}" stroke-width="0.7" opacity="{f(p["rim_op"] * 0.35)}"/>')
        else:
            out.append(f'<path d="{d}" fill="{fill}"/>')
            if ring:
                out.append(f'<circle cx="{f(ring[0])}" cy="{f(ring[1])}" r="{f(ring[2])}" fill="none" stroke="{fill}" stroke-width="{f(ring[3])}"/>')
            out.append(f'<path d="{d}" fill="none" stroke="{p["rim"]}" stroke-width="0.6" opacity="{f(p["rim_op"] * 0.4)}"/>')
        out.append("</g>")
    out.append("</g>")
    return "\n".join(out)


def clouds(p):
    """Long, thin cloud banks; one drifts across the lower edge of the moon."""
    out = [f'<g id="clouds" filter="url(#blur6)" fill="{p["cloud"]}">']
    for (x, y, rx, ry, op) in [(150, 118, 170, 7, 0.55), (420, 96, 150, 5, 0.45), (600, 150, 190, 6, 0.5),
                               (880, 172, 160, 6, 0.55), (760, 150, 90, 4, 0.6), (300, 170, 140, 5, 0.4),
                               (980, 120, 110, 5, 0.45)]:
        out.append(f'<ellipse cx="{x}" cy="{y}" rx="{rx}" ry="{ry}" opacity="{f(op * p["cloud_op"])}"/>')
    out.append("</g>")
    mx, my, mr = MOON
    out.append(f'<g filter="url(#blur3)" fill="{p["cloud"]}">'
               f'<ellipse cx="{mx - 18}" cy="{my + 16}" rx="64" ry="3.2" opacity="0.85"/>'
               f'<ellipse cx="{mx + 22}" cy="{my + 23}" rx="48" ry="2.4" opacity="0.7"/></g>')
    out.append(f'<g clip-path="url(#moonClip)" filter="url(#blur1)" fill="{p["cloud_lit"]}">'
               f'<ellipse cx="{mx - 18}" cy="{my + 12.5}" rx="60" ry="1" opacity="{f(p["cloud_lit_op"])}"/></g>')
    return "\n".join(out)


def crypt(p):
    """A small temple-fronted crypt under the title, its door left ajar with light spilling out."""
    cx, base = 648, 240
    w, h = 92, 62
    x0 = cx - w / 2
    body = f"M{f(x0 + 4)} {f(base)} L{f(x0 + 4)} {f(base - h)} L{f(x0 + w - 4)} {f(base - h)} L{f(x0 + w - 4)} {f(base)} Z"
    steps = (f"M{f(x0 - 6)} {f(base + 8)} L{f(x0 - 6)} {f(base + 3)} L{f(x0 - 2)} {f(base + 3)} L{f(x0 - 2)} {f(base)} "
             f"L{f(x0 + w + 2)} {f(base)} L{f(x0 + w + 2)} {f(base + 3)} L{f(x0 + w + 6)} {f(base + 3)} L{f(x0 + w + 6)} {f(base + 8)} Z")
    entab = f"M{f(x0 - 2)} {f(base - h)} L{f(x0 - 2)} {f(base - h - 7)} L{f(x0 + w + 2)} {f(base - h - 7)} L{f(x0 + w + 2)} {f(base - h)} Z"
    ped = f"M{f(x0 - 5)} {f(base - h - 7)} L{f(cx)} {f(base - h - 30)} L{f(x0 + w + 5)} {f(base - h - 7)} Z"
    ctop = base - h - 30
    crossp = (f"M{f(cx - 1.6)} {f(ctop + 1)} L{f(cx - 1.6)} {f(ctop - 16)} L{f(cx + 1.6)} {f(ctop - 16)} L{f(cx + 1.6)} {f(ctop + 1)} Z "
              f"M{f(cx - 6)} {f(ctop - 11)} L{f(cx + 6)} {f(ctop - 11)} L{f(cx + 6)} {f(ctop - 8)} L{f(cx - 6)} {f(ctop - 8)} Z")
    cols = []
    for i in range(4):
        px = x0 + 8 + i * ((w - 16 - 7) / 3)
        if i in (1, 2):
            continue
        cols.append(f'<rect x="{f(px)}" y="{f(base - h + 3)}" width="7" height="{f(h - 3)}" fill="{p["near"]}"/>')
        cols.append(f'<rect x="{f(px - 1.5)}" y="{f(base - h + 1)}" width="10" height="3" fill="{p["near"]}"/>')
        cols.append(f'<rect x="{f(px - 1.5)}" y="{f(base - 3)}" width="10" height="3" fill="{p["near"]}"/>')
        cols.append(f'<path d="M{f(px + 7)} {f(base - h + 4)} V{f(base - 3)}" stroke="url(#rimR)" stroke-width="0.9"/>')
    dw, dh = 24, 40
    door = f"M{f(cx - dw / 2)} {f(base)} L{f(cx - dw / 2)} {f(base - dh + dw / 2)} A{f(dw / 2)} {f(dw / 2)} 0 0 1 {f(cx + dw / 2)} {f(base - dh + dw / 2)} L{f(cx + dw / 2)} {f(base)} Z"
    ajar = f"M{f(cx - dw / 2 + 3)} {f(base)} L{f(cx - dw / 2 + 3)} {f(base - dh + dw / 2 + 1)} L{f(cx + 2)} {f(base - dh + 4)} L{f(cx + 2)} {f(base)} Z"
    return f'''<g id="crypt">
  <path d="{steps}" fill="{p["near"]}"/>
  <path d="{body}" fill="{p["mid"]}"/>
  <path d="{body}" fill="url(#stoneShade)"/>
  {"".join(cols)}
  <path d="{entab}" fill="{p["near"]}"/>
  <path d="{ped}" fill="{p["near"]}"/>
  <path d="{ped}" fill="none" stroke="url(#rimR)" stroke-width="1"/>
  <path d="{entab}" fill="none" stroke="url(#rimR)" stroke-width="0.8"/>
  <path d="{crossp}" fill="{p["near"]}"/>
  <path d="{crossp}" fill="none" stroke="url(#rimR)" stroke-width="0.8"/>
  <circle cx="{cx}" cy="{f(base - h - 16)}" r="4.5" fill="none" stroke="{p["rim"]}" stroke-width="0.8" opacity="{f(p["rim_op"] * 0.8)}"/>
  <ellipse cx="{cx}" cy="{f(base + 2)}" rx="34" ry="9" fill="{p["crypt_door"]}" opacity="0.28" filter="url(#blur6)"/>
  <path d="{door}" fill="{p["crypt_door"]}" opacity="0.85"/>
  <path d="{door}" fill="{p["crypt_door"]}" opacity="0.7" filter="url(#blur3)"/>
  <path d="{ajar}" fill="{p["near"]}"/>
  <path d="M{f(cx - 10)} {f(base)} L{f(cx + 40)} {f(base + 8)} L{f(cx - 30)} {f(base + 8)} Z" fill="{p["crypt_door"]}" opacity="0.18" filter="url(#blur3)"/>
</g>'''


def fence(p):
    out = [f'<g id="fence" fill="{p["mid"]}" stroke="{p["mid"]}">']
    x0, x1, base, h = 684, 930, 246, 26
    out.append(f'<rect x="{x0}" y="{base - h + 5}" width="{x1 - x0}" height="1.6" stroke="none"/>')
    out.append(f'<rect x="{x0}" y="{base - 7}" width="{x1 - x0}" height="1.6" stroke="none"/>')
    x = x0
    i = 0
    while x <= x1:
        hh = h + (6 if i % 4 == 0 else 0)
        out.append(f'<path d="M{f(x - 0.7)} {base} V{f(base - hh + 3)} L{f(x)} {f(base - hh - 1)} L{f(x + 0.7)} {f(base - hh + 3)} V{base} Z" stroke="none"/>')
        if i % 4 == 0:
            out.append(f'<circle cx="{f(x)}" cy="{f(base - hh + 5)}" r="1.3" stroke="none"/>')
        x += 6.5
        i += 1
    out.append("</g>")
    return "\n".join(out)


def ground(p):
    d = (f"M0 {H} L0 252 C40 246 90 244 140 248 C200 252 230 246 270 244 C330 241 380 247 440 250 "
         f"C500 252 560 244 610 242 C660 240 700 246 760 250 C820 253 870 246 920 244 C960 243 1000 248 1024 247 L1024 {H} Z")
    rng = random.Random(21)
    tufts = []
    for _ in range(120):
        x = rng.uniform(0, W)
        y = 245 + rng.uniform(-3, 7)
        hgt = rng.uniform(2.5, 7)
        lean = rng.uniform(-2.5, 2.5)
        tufts.append(f"M{f(x - 1.2)} {f(y)} Q{f(x + lean * 0.5)} {f(y - hgt * 0.6)} {f(x + lean)} {f(y - hgt)} Q{f(x + 0.3)} {f(y - hgt * 0.4)} {f(x + 1.2)} {f(y)} Z")
    return (f'<path d="{d}" fill="url(#groundFill)"/>\n'
            f'<path d="{" ".join(tufts)}" fill="{p["near"]}"/>')


def fog(p, band):
    rng = random.Random({"back": 31, "front": 32, "low": 33}[band])
    out = []
    if band == "back":
        spots = [(x, rng.uniform(208, 226), rng.uniform(60, 130), rng.uniform(7, 12)) for x in range(-20, W + 60, 70)]
        flt, op = "blur10", p["fog_op"] * 1.1
    elif band == "front":
        spots = [(x, rng.uniform(240, 254), rng.uniform(50, 110), rng.uniform(6, 10)) for x in range(-10, W + 60, 55)]
        flt, op = "blur8", p["fog_op"] * 1.5
    else:
        spots = [(x, rng.uniform(404, 418), rng.uniform(70, 140), rng.uniform(8, 14)) for x in range(-20, W + 60, 80)]
        flt, op = "blur10", p["fog_op"] * 1.3
    out.append(f'<g filter="url(#{flt})" fill="{p["fog"]}">')
    for (x, y, rx, ry) in spots:
        out.append(f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="{f(rx)}" ry="{f(ry)}" opacity="{f(op * rng.uniform(0.6, 1.0))}"/>')
    out.append("</g>")
    if band == "front":
        out.append(f'<g filter="url(#blur6)" fill="{p["fog_hi"]}">')
        for x in range(20, W, 140):
            out.append(f'<ellipse cx="{f(x + rng.uniform(-30, 30))}" cy="{f(rng.uniform(236, 248))}" rx="{f(rng.uniform(40, 70))}" ry="3" opacity="{f(p["fog_hi_op"])}"/>')
        out.append("</g>")
    return "\n".join(out)


def wisps(p):
    out = ['<g id="wisps">']
    for (x, y, r) in [(372, 226, 2.2), (506, 214, 1.6), (596, 232, 1.9), (700, 214, 1.4), (818, 230, 2.0),
                      (920, 206, 1.5), (232, 222, 1.8), (106, 212, 1.5), (432, 198, 1.2)]:
        out.append(f'<circle cx="{x}" cy="{y}" r="{r * 4.5}" fill="{p["wisp"]}" opacity="0.22" filter="url(#blur3)"/>')
        out.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{p["wisp"]}" opacity="0.95"/>')
    out.append("</g>")
    return "\n".join(out)


#==============================================================================
# Legends, boxes and wells


def legend(x, y, label, p, size=8.5, anchor="start", spacing=1.6, colour=None, extra=""):
    colour = colour or p["heading"]
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="{LEGEND_FONT}" font-weight="800" font-size="{size}" '
            f'letter-spacing="{spacing}" text-anchor="{anchor}" fill="{colour}"{extra}>{escape(label)}</text>')


def box(bid, x, y, w, h, r, p, heading=None, heading_x=None, anchor="start"):
    """A framed box; its heading sits in a gap cut into the top edge."""
    out = []
    if heading:
        hx = heading_x if heading_x is not None else x + 11
        cap = 8.5 * 0.72
        ty = y + cap / 2
        out.append(f'<mask id="gap-{bid}" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
                   f'<rect width="{W}" height="{H}" fill="#fff"/>'
                   + legend(hx, ty, heading, p, anchor=anchor, colour="#000",
                            extra=' stroke="#000" stroke-width="9" stroke-linejoin="round"')
                   + '</mask>')
        mask = f' mask="url(#gap-{bid})"'
    else:
        mask = ""
        ty = 0
    out.append(f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{r}" fill="{p["box_fill"]}" opacity="{f(p["box_fill_op"])}"/>')
    out.append(f'<rect x="{f(x + 1)}" y="{f(y + 1)}" width="{f(w - 2)}" height="{f(h - 2)}" rx="{r - 1}" fill="none" '
               f'stroke="{p["box_inner"]}" stroke-width="1" opacity="{f(p["box_inner_op"])}"{mask}/>')
    out.append(f'<rect x="{f(x + 0.5)}" y="{f(y + 0.5)}" width="{f(w - 1)}" height="{f(h - 1)}" rx="{r}" fill="none" '
               f'stroke="{p["accent"]}" stroke-width="1" opacity="{f(p["box_stroke_op"])}"{mask}/>')
    if heading:
        out.append(heading_plate(hx, ty, heading, p, anchor))
        out.append(legend(hx, ty, heading, p, anchor=anchor))
    return "\n".join(out)


def heading_plate(x, y, label, p, anchor="start"):
    """A soft plate of box colour behind a heading, so it reads over any part of the scene."""
    return legend(x, y, label, p, anchor=anchor, colour=p["box_fill"],
                  extra=f' stroke="{p["box_fill"]}" stroke-width="9" stroke-linejoin="round" opacity="{f(p["box_fill_op"])}"')


def ticks(cx, cy, r0, r1, p, n=11):
    out = []
    for i in range(n):
        a = ARC_START + (ARC_END - ARC_START) * i / (n - 1)
        major = i in (0, n // 2, n - 1)
        ro = r1 + (1.5 if major else 0)
        x0, y0 = cx + r0 * math.sin(a), cy - r0 * math.cos(a)
        x1, y1 = cx + ro * math.sin(a), cy - ro * math.cos(a)
        col = p["accent"] if major else p["tick"]
        op = p["tick_major_op"] if major else p["tick_op"]
        out.append(f'<path d="M{f(x0)} {f(y0)} L{f(x1)} {f(y1)}" stroke="{col}" stroke-width="{1.3 if major else 1}" '
                   f'stroke-linecap="round" opacity="{f(op)}"/>')
    return "\n".join(out)


def well(x, y, size, p):
    """An empty knob well filling the control's rectangle exactly."""
    r = size / 2
    cx, cy = x + r, y + r
    return f'''<g>
  <circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="url(#wellFill)"/>
  <circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r - 1.5)}" fill="none" stroke="#000" stroke-width="3" opacity="0.35" filter="url(#blur1)"/>
  <circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r - 0.5)}" fill="none" stroke="{p["accent"]}" stroke-width="1" opacity="{f(p["well_ring_op"])}"/>
  {ticks(cx, cy, r + 3, r + 6.5, p)}
</g>'''


def knob_deck(p):
    x, y, w, h = DECK
    out = [f'<g id="knob-deck">',
           f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="{p["deck_fill"]}" opacity="{f(p["deck_fill_op"])}"/>',
           f'<rect x="{x + 1}" y="{y + 1}" width="{w - 2}" height="{h - 2}" rx="5" fill="none" stroke="{p["deck_line"]}" opacity="{f(p["deck_line_op"] * 2)}"/>',
           f'<rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" rx="6" fill="none" stroke="{p["accent"]}" opacity="{f(p["deck_stroke_op"])}"/>']
    # thin dividers between the six macros
    for i in range(1, 6):
        dx = KNOB_XS[i] - 20.5
        out.append(f'<path d="M{f(dx)} {y + 34} V{y + h - 14}" stroke="url(#divider)" stroke-width="1"/>')
    for i in range(6):
        kx = KNOB_XS[i]
        cx = kx + KNOB_SIZE / 2
        out.append(well(kx, KNOB_Y, KNOB_SIZE, p))
        # title where the editor prints it: centred in (x - 18, y - 24, w + 36, 18)
        out.append(legend(cx, KNOB_Y - 24 + 9 + 10.5 * 0.36, KNOB_TITLES[i], p, size=10.5, anchor="middle", spacing=1.0,
                          colour=p["accent"]))
        out.append(legend(cx, KNOB_Y + KNOB_SIZE + 15, KNOB_CAPTIONS[i], p, size=7, anchor="middle", spacing=0.8,
                          colour=p["caption"]))
    out.append("</g>")
    return "\n".join(out)


def output_box(p):
    mx, my, mw, mh = METER
    out = [box("output", 926, 88, 77, 182, 7, p, "OUTPUT", heading_x=mx + mw / 2, anchor="middle")]
    hot_op = 0.07
    for (bx, label) in [(mx + 0.02 * mw, "L"), (mx + 0.6 * mw, "R")]:
        bw, by, bh = 0.38 * mw, my + 0.02 * mh, 0.96 * mh
        out.append(f'<rect x="{f(bx - 1.5)}" y="{f(by - 1.5)}" width="{f(bw + 3)}" height="{f(bh + 3)}" rx="3.5" fill="url(#troughFill)"/>')
        out.append(f'<rect x="{f(bx - 1)}" y="{f(by - 1)}" width="{f(bw + 2)}" height="{f(bh * 0.1 + 1)}" rx="3" fill="{p["hot"]}" opacity="{hot_op}"/>')
        out.append(f'<rect x="{f(bx - 1)}" y="{f(by - 1)}" width="{f(bw + 2)}" height="{f(bh + 2)}" rx="3" fill="none" '
                   f'stroke="{p["accent"]}" stroke-width="1" opacity="0.22"/>')
        out.append(legend(bx + bw / 2, 262, label, p, size=8.5, anchor="middle", spacing=0, colour=p["text"]))
    # dB ticks in the gap between the troughs: 0 dB at the top, -60 dB at the bottom
    gx0 = mx + 0.4 * mw + 2.5
    gx1 = mx + 0.6 * mw - 2.5
    by, bh = my + 0.02 * mh, 0.96 * mh
    for db in range(0, -61, -6):
        ty = by + bh * (-db / 60)
        major = db in (0, -6, -30, -60)
        inset = 0 if major else 2
        col = p["hot"] if db == -6 else (p["accent"] if major else p["tick"])
        op = 0.9 if major else p["tick_op"]
        out.append(f'<path d="M{f(gx0 + inset)} {f(ty)} H{f(gx1 - inset)}" stroke="{col}" stroke-width="1" opacity="{f(op)}"/>')
    return "\n".join(out)


def volume_box(p):
    x, y, w, h = VOLUME_KNOB
    out = [box("volume", 912, 292, 96, 122, 7, p, "VOLUME", heading_x=x + w / 2, anchor="middle"),
           well(x, y, w, p)]
    return "\n".join(out)


def gear_path(cx, cy, r_out, r_in, teeth, phase=0.5):
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a0 = (i + phase) * step
        # root, rise, tip, fall: trapezoid teeth
        for (frac, rad) in [(0.0, r_in), (0.18, r_in), (0.3, r_out), (0.62, r_out), (0.74, r_in)]:
            a = a0 + frac * step
            pts.append((cx + rad * math.sin(a), cy - rad * math.cos(a)))
    return "M" + " L".join(f"{f(px)} {f(py)}" for (px, py) in pts) + " Z"


def help_gear(p):
    bx, by, bw, bh = HELP_BUTTON
    cx, cy = bx + bw / 2, by + bh / 2
    d = gear_path(cx, cy, 26, 22, 10)
    return f'''<g id="help-gear">
  <path d="{d}" fill="{p["box_fill"]}" opacity="{f(p["box_fill_op"])}"/>
  <path d="{d}" fill="none" stroke="{p["accent"]}" stroke-width="1" stroke-linejoin="round" opacity="{f(p["box_stroke_op"] + 0.1)}"/>
  <circle cx="{f(cx)}" cy="{f(cy)}" r="20" fill="none" stroke="{p["accent"]}" stroke-width="0.8" opacity="{f(p["box_stroke_op"] * 0.6)}"/>
</g>'''


def theme_box(p):
    bx, by, bw, bh = THEME_BUTTON
    x, y, w, h = bx - 5, 11, bw + 10, 76
    cx, cy = bx + bw / 2, 71
    out = [box("theme", x, y, w, h, 7, p)]
    if p["name"] == "dark":
        out.append(f'''<mask id="crescent" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">
  <circle cx="{f(cx)}" cy="{f(cy)}" r="8" fill="#fff"/><circle cx="{f(cx + 4.2)}" cy="{f(cy - 3)}" r="7" fill="#000"/></mask>
<circle cx="{f(cx)}" cy="{f(cy)}" r="8" fill="{p["accent"]}" opacity="0.55" mask="url(#crescent)" filter="url(#blur3)"/>
<circle cx="{f(cx)}" cy="{f(cy)}" r="8" fill="{p["accent"]}" mask="url(#crescent)"/>''')
        for (sx, sy, s) in [(cx + 10, cy - 6, 2.6), (cx + 14, cy + 3, 1.7), (cx - 13, cy - 5, 1.5)]:
            out.append(f'<path d="M{f(sx)} {f(sy - s)} Q{f(sx)} {f(sy)} {f(sx + s)} {f(sy)} Q{f(sx)} {f(sy)} {f(sx)} {f(sy + s)} '
                       f'Q{f(sx)} {f(sy)} {f(sx - s)} {f(sy)} Q{f(sx)} {f(sy)} {f(sx)} {f(sy - s)} Z" fill="{p["accent"]}" opacity="0.8"/>')
    else:
        rays = []
        for i in range(8):
            a = i * math.pi / 4
            rays.append(f"M{f(cx + 6.5 * math.sin(a))} {f(cy - 6.5 * math.cos(a))} L{f(cx + 9.5 * math.sin(a))} {f(cy - 9.5 * math.cos(a))}")
        out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="9" fill="{p["accent"]}" opacity="0.25" filter="url(#blur3)"/>')
        out.append(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="4.3" fill="{p["accent"]}"/>')
        out.append(f'<path d="{" ".join(rays)}" stroke="{p["accent"]}" stroke-width="1.5" stroke-linecap="round"/>')
    return "\n".join(out)


def left_column(p):
    out = [box("browser", 8, 93, 256, 318, 8, p, "CATEGORY")]
    # PRESETS heading between the category tabs (y 104..142) and the list (y 168..390)
    out.append(f'<mask id="gap-presets" maskUnits="userSpaceOnUse" x="0" y="0" width="{W}" height="{H}">'
               f'<rect width="{W}" height="{H}" fill="#fff"/>'
               + legend(26, 155 + 3.06, "PRESETS", p, colour="#000", extra=' stroke="#000" stroke-width="9" stroke-linejoin="round"')
               + '</mask>')
    out.append(f'<path d="M26 155.5 H242" stroke="{p["accent"]}" stroke-width="1" opacity="{f(p["box_stroke_op"] * 0.8)}" mask="url(#gap-presets)"/>')
    out.append(heading_plate(26, 155 + 3.06, "PRESETS", p))
    out.append(legend(26, 155 + 3.06, "PRESETS", p))
    return "\n".join(out)


def title(p):
    cx = 648.5
    base = 52
    size = 54
    subtitle_y = 69
    t = (f'font-family="{TITLE_FONT}" font-weight="bold" font-size="{size}" letter-spacing="2.5" text-anchor="middle"')
    return f'''<g id="title">
  <text x="{cx}" y="{base}" {t} fill="{p["title_glow"]}" opacity="{f(p["title_glow_op"])}" filter="url(#blur6)">GLOOMWICK</text>
  <text x="{cx + 2.2}" y="{base + 2.6}" {t} fill="{p["title_shadow"]}" opacity="{f(p["title_shadow_op"])}">GLOOMWICK</text>
  <text x="{cx}" y="{base}" {t} fill="url(#titleFill)" stroke="{p["title_edge"]}" stroke-width="0.8" stroke-opacity="0.6">GLOOMWICK</text>
  <text x="{cx}" y="{base}" {t} fill="none" stroke="#ffffff" stroke-width="0.6" stroke-opacity="0.25" clip-path="url(#titleTopHalf)">GLOOMWICK</text>
  {legend(cx + 1.3, subtitle_y + 3, "80S HORROR-FUNK MINI SYNTH", p, size=8.5, anchor="middle", spacing=2.6, colour=p["subtitle"])}
  <path d="M{cx - 142} {subtitle_y} H{cx - 114} M{cx + 114} {subtitle_y} H{cx + 142}" stroke="{p["accent"]}" stroke-width="1" opacity="0.7"/>
  <path d="M{cx - 108} {subtitle_y - 2.2} l2.2 2.2 l-2.2 2.2 l-2.2 -2.2 Z M{cx + 108} {subtitle_y - 2.2} l2.2 2.2 l-2.2 2.2 l-2.2 -2.2 Z" fill="{p["accent"]}"/>
</g>'''


#==============================================================================


def defs(p):
    sky = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for (o, c) in p["sky"])
    ts = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for (o, c) in p["title_stops"])
    mx, my, mr = MOON
    return f'''<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">{sky}</linearGradient>
  <radialGradient id="horizon" cx="0.62" cy="1" r="0.75" fx="0.62" fy="1">
    <stop offset="0" stop-color="{p["horizon_glow"]}" stop-opacity="{p["horizon_glow_op"]}"/>
    <stop offset="1" stop-color="{p["horizon_glow"]}" stop-opacity="0"/></radialGradient>
  <radialGradient id="moonFill" cx="0.42" cy="0.4" r="0.65">
    <stop offset="0" stop-color="{p["moon_in"]}"/><stop offset="1" stop-color="{p["moon_out"]}"/></radialGradient>
  <radialGradient id="moonGlow"><stop offset="0.35" stop-color="{p["moon_glow"]}" stop-opacity="{p["moon_glow_op"]}"/>
    <stop offset="1" stop-color="{p["moon_glow"]}" stop-opacity="0"/></radialGradient>
  <radialGradient id="moonGlow2"><stop offset="0.1" stop-color="{p["moon_glow2"]}" stop-opacity="{p["moon_glow2_op"]}"/>
    <stop offset="1" stop-color="{p["moon_glow2"]}" stop-opacity="0"/></radialGradient>
  <clipPath id="moonClip"><circle cx="{mx}" cy="{my}" r="{mr - 1}"/></clipPath>
  <linearGradient id="rimR" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="{p["rim"]}" stop-opacity="{f(p["rim_op"] * 0.35)}"/>
    <stop offset="0.55" stop-color="{p["rim"]}" stop-opacity="{f(p["rim_op"] * 0.6)}"/>
    <stop offset="1" stop-color="{p["lit"]}" stop-opacity="{p["lit_op"]}"/></linearGradient>
  <linearGradient id="rimL" x1="1" y1="0" x2="0" y2="0">
    <stop offset="0" stop-color="{p["rim"]}" stop-opacity="{f(p["rim_op"] * 0.35)}"/>
    <stop offset="0.55" stop-color="{p["rim"]}" stop-opacity="{f(p["rim_op"] * 0.6)}"/>
    <stop offset="1" stop-color="{p["lit"]}" stop-opacity="{p["lit_op"]}"/></linearGradient>
  <linearGradient id="stoneShade" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="{p["rim"]}" stop-opacity="0.10"/><stop offset="1" stop-color="{p["near"]}" stop-opacity="0"/></linearGradient>
  <linearGradient id="groundFill" x1="0" y1="240" x2="0" y2="{H}" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="{p["near"]}"/><stop offset="0.35" stop-color="{p["ground_low"]}"/><stop offset="1" stop-color="{p["ground_low"]}"/></linearGradient>
  <linearGradient id="titleFill" x1="0" y1="0" x2="0" y2="1">{ts}</linearGradient>
  <clipPath id="titleTopHalf"><rect x="0" y="0" width="{W}" height="34"/></clipPath>
  <radialGradient id="wellFill" cx="0.5" cy="0.42" r="0.6">
    <stop offset="0" stop-color="{p["well_in"]}"/><stop offset="0.8" stop-color="{p["well_in"]}"/><stop offset="1" stop-color="{p["well_out"]}"/></radialGradient>
  <linearGradient id="troughFill" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="{p["trough_in"]}"/><stop offset="0.5" stop-color="{p["trough_out"]}"/><stop offset="1" stop-color="{p["trough_in"]}"/></linearGradient>
  <linearGradient id="divider" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="{p["accent"]}" stop-opacity="0"/><stop offset="0.5" stop-color="{p["accent"]}" stop-opacity="0.22"/>
    <stop offset="1" stop-color="{p["accent"]}" stop-opacity="0"/></linearGradient>
  <radialGradient id="vignette" cx="0.5" cy="0.45" r="0.75">
    <stop offset="0.55" stop-color="{p["vignette"]}" stop-opacity="0"/><stop offset="1" stop-color="{p["vignette"]}" stop-opacity="{p["vignette_op"]}"/></radialGradient>
  <filter id="blur1" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="1"/></filter>
  <filter id="blur3" x="-100%" y="-100%" width="300%" height="300%"><feGaussianBlur stdDeviation="3"/></filter>
  <filter id="blur6" x="-50%" y="-100%" width="200%" height="300%"><feGaussianBlur stdDeviation="6"/></filter>
  <filter id="blur8" x="-50%" y="-200%" width="200%" height="500%"><feGaussianBlur stdDeviation="8"/></filter>
  <filter id="blur10" x="-50%" y="-200%" width="200%" height="500%"><feGaussianBlur stdDeviation="10"/></filter>
</defs>'''


def panel_svg(p):
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
        f'<!-- Gloomwick panel art, {p["name"]} theme. Generated by make_panel_art.py; 1024 x 421 design units. -->',
        defs(p),
        f'<rect width="{W}" height="{H}" fill="{p["bg"]}"/>',
        f'<rect width="{W}" height="{H}" fill="url(#sky)"/>',
        f'<rect width="{W}" height="{H}" fill="url(#horizon)"/>',
        stars(p),
        moon(p),
        clouds(p),
        bats(p),
        hills(p),
        fog(p, "back"),
        stones(p, "mid"),
        tree(7, 104, 246, 190, 8, p, p["tree_far"], 6),
        crypt(p),
        fence(p),
        tree(29, 318, 250, 260, 6, p, p["tree"], 11),
        tree(88, 900, 252, 250, -10, p, p["tree"], 10, limbs=[(-64, 0.66, 0.6), (30, 0.6, 0.66), (-22, 0.6, 0.6)]),
        stones(p, "near"),
        ground(p),
        wisps(p),
        fog(p, "front"),
        fog(p, "low"),
        f'<rect width="{W}" height="{H}" fill="url(#vignette)"/>',
        '<g id="legends">',
        box("logo", 12, 15, 156, 70, 7, p),
        box("preset", 241, 11, 222, 51, 7, p, "PRESET"),
        left_column(p),
        theme_box(p),
        help_gear(p),
        output_box(p),
        volume_box(p),
        knob_deck(p),
        title(p),
        '</g>',
        '</svg>',
    ]
    return "\n".join(parts) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for p in (DARK, LIGHT):
        with open(os.path.join(here, f"gloomwick_{p['name']}.svg"), "w", encoding="utf-8") as fh:
            fh.write(panel_svg(p))


if __name__ == "__main__":
    main()
