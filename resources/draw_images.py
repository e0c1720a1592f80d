#!/usr/bin/env python3
"""Draws the library's compiled-in images into resources/images/.

The outputs are committed beside this script, so building the library never
needs Python or Pillow; run it again only when an image is to change:

    /usr/bin/python3 resources/draw_images.py   (Debian: apt-get install python3-pil)

Everything is drawn from plain geometry at four times the final size and
scaled down, which gives smooth edges without any external artwork. Each
small image is also drawn at twice its size as NAME@2x, which Qt picks
instead of NAME on a screen of twice the density.
"""

import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")

SS = 4  # supersampling factor
SCALE = 1  # output pixels per image pixel: 1, or 2 for the @2x images

# The console's palette: light strip #dce4eb, mid grey-blue #a4acb8; the
# accents below are darker blues of the same hue.
GREY = (0x7d, 0x8a, 0x99, 255)
GREY_LIGHT = (0xa4, 0xac, 0xb8, 255)
BLUE = (0x3f, 0x7c, 0xc4, 255)
BLUE_DARK = (0x23, 0x55, 0x94, 255)
RED = (0xd9, 0x4a, 0x3d, 255)
RED_DARK = (0xa8, 0x2f, 0x24, 255)
WHITE = (255, 255, 255, 255)


def canvas(w, h):
    return Image.new("RGBA", (w * SS * SCALE, h * SS * SCALE), (0, 0, 0, 0))


def finish(img, w, h):
    return img.resize((w * SCALE, h * SCALE), Image.LANCZOS)


def save(img, name):
    path = os.path.join(OUT, name)
    img.save(path, optimize=True)
    print("wrote", os.path.relpath(path, HERE))


def s(v):
    return v * SS * SCALE


# --- exit cross, 10 x 10 -------------------------------------------------

def draw_exit(color, backdrop=None):
    w = h = 10
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    if backdrop is not None:
        d.ellipse([0, 0, s(w) - 1, s(h) - 1], fill=backdrop)
    lw = int(s(1.6))
    m = 2.2
    d.line([s(m), s(m), s(w - m), s(h - m)], fill=color, width=lw)
    d.line([s(w - m), s(m), s(m), s(h - m)], fill=color, width=lw)
    # A solid centre dot keeps the crossing fully opaque.
    img = finish(img, w, h)
    # The four centre pixels stay fully opaque, so every state has a solid
    # colour where the strokes cross.
    px = img.load()
    for x in range(4 * SCALE, 6 * SCALE):
        for y in range(4 * SCALE, 6 * SCALE):
            px[x, y] = color
    return img


# --- busy spinner, 200 x 200 animated GIF --------------------------------

def draw_spinner_frames(count=12, size=200):
    """A ring of dots; the lead dot is the darkest and the trail fades out."""
    head = (0x2f, 0x6d, 0xb5)
    tail = (0xdc, 0xe4, 0xeb)
    frames = []
    ring_r = size * 0.36
    dot_r = size * 0.075
    cx = cy = size / 2.0
    for f in range(count):
        img = Image.new("RGBA", (s(size), s(size)), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        for k in range(count):
            # k steps behind the lead dot
            idx = (f - k) % count
            ang = 2 * math.pi * idx / count - math.pi / 2
            t = k / float(count - 1)
            col = tuple(int(round(head[c] + (tail[c] - head[c]) * t)) for c in range(3))
            rr = dot_r * (1.0 - 0.35 * t)
            x = cx + ring_r * math.cos(ang)
            y = cy + ring_r * math.sin(ang)
            d.ellipse([s(x - rr), s(y - rr), s(x + rr), s(y + rr)], fill=col + (255,))
        frames.append(img.resize((size, size), Image.LANCZOS))
    return frames


def save_gif(frames, name, duration_ms=80):
    # GIF has one transparent palette entry: threshold the alpha and keep
    # index 0 for the background.
    pal_frames = []
    for fr in frames:
        alpha = list(fr.getchannel("A").getdata())
        q = fr.convert("RGB").quantize(colors=255, method=Image.MEDIANCUT,
                                        dither=Image.NONE)
        palette = q.getpalette()[: 255 * 3]
        palette += [0, 0, 0] * (255 - len(palette) // 3)
        # shift every colour up by one so index 0 is free for transparency
        data = [0 if a < 128 else i + 1 for i, a in zip(q.getdata(), alpha)]
        out = Image.new("P", fr.size)
        out.putpalette([0, 0, 0] + palette)
        out.putdata(data)
        pal_frames.append(out)
    path = os.path.join(OUT, name)
    pal_frames[0].save(path, save_all=True, append_images=pal_frames[1:],
                       duration=duration_ms, loop=0, transparency=0, disposal=2,
                       optimize=False)
    print("wrote", os.path.relpath(path, HERE))


# --- check box, 14 x 14 --------------------------------------------------

def draw_checkbox(checked):
    w = h = 14
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    border = BLUE if checked else GREY_LIGHT
    d.rectangle([0, 0, s(w) - 1, s(h) - 1], fill=border)
    d.rectangle([s(1), s(1), s(w) - s(1) - 1, s(h) - s(1) - 1], fill=WHITE)
    if checked:
        pts = [(s(3.2), s(7.2)), (s(6.0), s(10.0)), (s(10.8), s(4.0))]
        d.line(pts, fill=BLUE, width=int(s(1.8)), joint="curve")
    img = finish(img, w, h)
    # Hard one-pixel frame after scaling, so the box edge stays crisp.
    px = img.load()
    size_w, size_h = w * SCALE, h * SCALE
    for t in range(SCALE):
        for i in range(size_w):
            px[i, t] = px[i, size_h - 1 - t] = border
        for j in range(size_h):
            px[t, j] = px[size_w - 1 - t, j] = border
    return img


# --- combo box arrow, 10 x 6 ---------------------------------------------

def draw_down_arrow(w, h, color):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    d.polygon([(0, 0), (s(w), 0), (s(w) / 2.0, s(h))], fill=color)
    return finish(img, w, h)


# --- time edit step arrows, 7 x 4 -----------------------------------------

def draw_step_arrow(pointing_up, color):
    w, h = 7, 4
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    if pointing_up:
        d.polygon([(0, s(h)), (s(w), s(h)), (s(w) / 2.0, 0)], fill=color)
    else:
        d.polygon([(0, 0), (s(w), 0), (s(w) / 2.0, s(h))], fill=color)
    return finish(img, w, h)


# --- tree expand arrows, 9 x 9 -------------------------------------------

def draw_chevron(pointing_down, color):
    w = h = 9
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    pts = [(s(1.0), s(3.0)), (s(4.5), s(6.5)), (s(8.0), s(3.0))]
    d.line(pts, fill=color, width=int(s(1.5)), joint="curve")
    img = finish(img, w, h)
    return img if pointing_down else img.transpose(Image.FLIP_TOP_BOTTOM)


# --- gear, 16 x 16 -------------------------------------------------------

def draw_gear(color):
    w = h = 16
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    cx = cy = s(8)
    teeth = 8
    r_out, r_in = s(7.6), s(5.6)
    pts = []
    for t in range(teeth):
        base = 2 * math.pi * t / teeth
        half = math.pi / teeth
        for a, r in ((base - half * 0.95, r_in), (base - half * 0.45, r_out),
                     (base + half * 0.45, r_out), (base + half * 0.95, r_in)):
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=color)
    d.ellipse([cx - r_in, cy - r_in, cx + r_in, cy + r_in], fill=color)
    hole = s(2.4)
    d.ellipse([cx - hole, cy - hole, cx + hole, cy + hole], fill=(0, 0, 0, 0))
    return finish(img, w, h)


# --- tree branch triangles, 9 x 9 ----------------------------------------

def draw_branch(is_open):
    w = h = 9
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    if is_open:
        d.polygon([(s(1), s(2.5)), (s(8), s(2.5)), (s(4.5), s(6.5))], fill=GREY)
    else:
        d.polygon([(s(2.5), s(1)), (s(2.5), s(8)), (s(6.5), s(4.5))], fill=GREY)
    return finish(img, w, h)


# --- nine-patch shadow, 210 x 143 ----------------------------------------

def draw_shadow():
    """Border pieces: 5 px left and right, 3 px top, 7 px bottom.

    The alpha falls off from the inner edge of each border outwards; the
    unused centre stays transparent (the message box paints its own body).
    """
    w, h = 210, 143
    left, right, top, bottom = 5, 5, 3, 7
    ix0, iy0, ix1, iy1 = left, top, w - right, h - bottom
    peak = 70.0
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = img.load()
    for y in range(h):
        for x in range(w):
            cxp, cyp = x + 0.5, y + 0.5
            if ix0 <= cxp <= ix1 and iy0 <= cyp <= iy1:
                continue
            # distance outward from the inner rectangle, normalised by the
            # depth of the border on that side
            dx = 0.0
            if cxp < ix0:
                dx = (ix0 - cxp) / left
            elif cxp > ix1:
                dx = (cxp - ix1) / right
            dy = 0.0
            if cyp < iy0:
                dy = (iy0 - cyp) / top
            elif cyp > iy1:
                dy = (cyp - iy1) / bottom
            dist = min(1.0, math.hypot(dx, dy))
            a = peak * (1.0 - dist) ** 1.6
            px[x, y] = (60, 60, 60, int(round(a)))
    return img


def small_images():
    """The images shown at their own size, by file name."""
    return [
        ("exit.png", lambda: draw_exit(GREY)),
        ("exit_hover.png", lambda: draw_exit(RED)),
        ("exit_pressed.png", lambda: draw_exit(RED_DARK)),
        ("checkbox.png", lambda: draw_checkbox(False)),
        ("checkbox_checked.png", lambda: draw_checkbox(True)),
        ("combox_down.png", lambda: draw_down_arrow(10, 6, GREY_LIGHT)),
        ("combox_hover.png", lambda: draw_down_arrow(10, 6, BLUE)),
        ("spin_up.png", lambda: draw_step_arrow(True, GREY)),
        ("spin_down.png", lambda: draw_step_arrow(False, GREY)),
        ("spin_up_hover.png", lambda: draw_step_arrow(True, BLUE)),
        ("spin_down_hover.png", lambda: draw_step_arrow(False, BLUE)),
        ("setting.png", lambda: draw_gear(GREY)),
        ("setting_hover.png", lambda: draw_gear(BLUE)),
        ("setting_pressed.png", lambda: draw_gear(BLUE_DARK)),
        ("branch-open.png", lambda: draw_branch(True)),
        ("branch-closed.png", lambda: draw_branch(False)),
        ("arrowBottom.png", lambda: draw_chevron(True, GREY)),
        ("arrowTop.png", lambda: draw_chevron(False, GREY)),
    ]


def main():
    global SCALE
    os.makedirs(OUT, exist_ok=True)

    for scale, suffix in ((1, ""), (2, "@2x")):
        SCALE = scale
        for name, draw in small_images():
            stem, ext = os.path.splitext(name)
            save(draw(), stem + suffix + ext)
    SCALE = 1

    # Drawn once: the spinner is shown scaled down from 200 pixels, and the message box
    # cuts the shadow into pieces by pixel positions.
    save_gif(draw_spinner_frames(), "loop.gif")
    save(draw_shadow(), "shadow.png")


if __name__ == "__main__":
    main()
