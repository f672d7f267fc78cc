#!/usr/bin/env python3
"""Draws the window icon, a bell nozzle with its exhaust plume, into icon.ico.

Standard library only: every size is rendered with 4 x 4 supersampling and stored as a
32-bit BGRA bitmap with its AND mask, the form every ICO reader understands.
Run from this folder: python3 make_icon.py
"""
import math
import struct

SIZES = (16, 24, 32, 48, 64, 128)
SAMPLES = 4

METAL_EDGE = (52, 63, 79)
METAL_LIGHT = (150, 163, 181)
FLAME_OUTER = (242, 120, 34)
FLAME_INNER = (255, 214, 92)


def nozzle_half_width(y):
    """Half-width of the nozzle at height y (0 top, 1 bottom), or None outside it."""
    if 0.06 <= y < 0.26:          # chamber
        return 0.20
    if 0.26 <= y < 0.40:          # converging part, a cosine down to the throat
        t = (y - 0.26) / 0.14
        return 0.075 + (0.20 - 0.075) * 0.5 * (1 + math.cos(math.pi * t))
    if 0.40 <= y <= 0.78:         # bell: steep after the throat, nearly straight at the exit
        t = (y - 0.40) / 0.38
        return 0.075 + (0.32 - 0.075) * (1 - (1 - t) ** 2.2)
    return None


def flame_half_width(y):
    if 0.78 < y <= 0.98:
        s = (y - 0.78) / 0.20
        return 0.27 * (1 - s) ** 0.9 * (0.75 + 0.25 * math.cos(math.pi * s * 0.5))
    return None


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def sample(x, y):
    """Colour and coverage (0 or 1) of one sample point."""
    r = nozzle_half_width(y)
    if r is not None and abs(x - 0.5) <= r:
        shade = 1 - abs(x - 0.5) / r          # lighter along the middle: a round metal body
        return mix(METAL_EDGE, METAL_LIGHT, shade ** 1.5 * 0.85), 1
    f = flame_half_width(y)
    if f is not None and abs(x - 0.5) <= f:
        heat = 1 - abs(x - 0.5) / f
        return mix(FLAME_OUTER, FLAME_INNER, heat ** 1.3), 1
    return (0, 0, 0), 0


def render(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour, c = sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        covered += 1
                        for i in range(3):
                            acc[i] += colour[i]
            alpha = covered / SAMPLES ** 2
            rgb = [round(v / covered) if covered else 0 for v in acc]
            row.append((rgb[0], rgb[1], rgb[2], round(alpha * 255)))
        rows.append(row)
    return rows


def bitmap(size):
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_mask += bits
    return header + xor + bytes(and_mask)


def main():
    images = [bitmap(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open("icon.ico", "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
