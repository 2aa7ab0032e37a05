#!/usr/bin/env python3
"""Draws the family pictures of the sample selection database and writes them as SQL.

Usage: MakeFamilyPictures.py <output.sql> [<folder for PNG previews>]

Each picture is a small Windows bitmap of a flowmeter. They come in the forms the family
list must read: 24, 8 and 4 bits per pixel, some stored plainly and some behind the header
that an OLE object field puts before its bitmap. (A picture that is no bitmap is the page
test's own: the shipped families all show theirs.)
"""
import struct
import sys

WIDTH, HEIGHT = 40, 72
WHITE = (255, 255, 255)
DARK = (60, 60, 60)
STEEL = (150, 155, 160)
FLOAT = (40, 40, 40)


def canvas():
    return [[WHITE for _ in range(WIDTH)] for _ in range(HEIGHT)]


def box(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(HEIGHT, y1)):
        for x in range(max(0, x0), min(WIDTH, x1)):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    box(img, x0, y0, x1, y0 + 1, colour)
    box(img, x0, y1 - 1, x1, y1, colour)
    box(img, x0, y0, x0 + 1, y1, colour)
    box(img, x1 - 1, y0, x1, y1, colour)


def flowmeter(tube, float_top, scale=False, indicator=None, bypass=False, frost=False):
    """A vertical tube between two flanges, with its float; rows run top to bottom."""
    img = canvas()
    box(img, 10, 4, 30, 9, DARK)        # upper flange
    box(img, 10, 63, 30, 68, DARK)      # lower flange
    box(img, 14, 9, 26, 63, tube)       # tube
    frame(img, 14, 9, 26, 63, DARK)
    for row in range(6):                # float: a cone over a short body
        box(img, 16 + row // 2, float_top + row, 24 - row // 2, float_top + row + 1, FLOAT)
    box(img, 19, float_top - 3, 21, float_top, FLOAT)
    if scale:
        for y in range(13, 60, 6):
            box(img, 22, y, 26, y + 1, DARK)
    if indicator:
        box(img, 26, 28, 29, 31, DARK)
        box(img, 29, 22, 38, 37, indicator)
        frame(img, 29, 22, 38, 37, DARK)
        box(img, 33, 25, 34, 30, DARK)
    if bypass:
        box(img, 2, 13, 14, 18, DARK)
        box(img, 2, 54, 14, 59, DARK)
        box(img, 2, 13, 7, 59, DARK)
        box(img, 3, 14, 14, 17, STEEL)
        box(img, 3, 55, 14, 58, STEEL)
        box(img, 3, 14, 6, 58, STEEL)
    if frost:
        for y in range(12, 60, 8):
            for x in (4, 34):
                box(img, x, y, x + 3, y + 1, (120, 180, 230))
                box(img, x + 1, y - 1, x + 2, y + 2, (120, 180, 230))
    return img


def bitmap(img, bits):
    """The bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER + colours + rows bottom-up)."""
    palette = []
    if bits <= 8:
        for row in img:
            for pixel in row:
                if pixel not in palette:
                    palette.append(pixel)
        assert len(palette) <= (1 << bits), "too many colours"
    stride = (WIDTH * bits + 31) // 32 * 4
    rows = bytearray()
    for row in reversed(img):
        line = bytearray()
        if bits == 24:
            for r, g, b in row:
                line += bytes((b, g, r))
        elif bits == 8:
            line += bytes(palette.index(p) for p in row)
        else:
            for x in range(0, WIDTH, 2):
                high = palette.index(row[x])
                low = palette.index(row[x + 1]) if x + 1 < WIDTH else 0
                line.append(high << 4 | low)
        line += bytes(stride - len(line))
        rows += line
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, bits, 0, len(rows), 2835, 2835, len(palette), 0)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    return header + info + colours + bytes(rows)


def ole_object(payload):
    """The data behind the header an OLE object field keeps before an embedded picture."""
    name = b"Bitmap Image\0"
    cls = b"Paint.Picture\0"
    ole_header_size = 20 + len(name) + len(cls)
    ole = struct.pack("<HHIHHHHhh", 0x1C15, ole_header_size, 2, len(name), len(cls), 20, 20 + len(name), -1, -1)
    ole += name + cls
    stream_class = b"PBrush\0"
    stream = struct.pack("<II", 0x0501, 2) + struct.pack("<I", len(stream_class)) + stream_class
    stream += struct.pack("<IIII", 0, 0, 0, len(payload))
    # A reader finds the bitmap by its first "BM": the header must not hold one.
    assert b"BM" not in ole + stream
    return ole + stream + payload


# Family id -> (picture bytes, description for the SQL comment).
def pictures():
    glass = (200, 225, 250)
    return {
        1: (bitmap(flowmeter(glass, 30, scale=True), 24), "glass tube, 24 bits"),
        2: (ole_object(bitmap(flowmeter(STEEL, 40, indicator=(255, 255, 255)), 8)), "metal tube, 8 bits behind an OLE header"),
        3: (bitmap(flowmeter((200, 235, 200), 36, indicator=(255, 240, 160)), 4), "gas meter, 4 bits"),
        4: (ole_object(bitmap(flowmeter((190, 200, 225), 24, indicator=(255, 255, 255)), 24)), "multi-range, 24 bits behind an OLE header"),
        5: (bitmap(flowmeter(STEEL, 44, indicator=(255, 220, 200), bypass=True), 8), "bypass design, 8 bits"),
        6: (ole_object(bitmap(flowmeter((225, 235, 250), 34, indicator=(255, 255, 255), frost=True), 4)), "low temperature, 4 bits behind an OLE header"),
        7: (ole_object(bitmap(flowmeter((245, 235, 205), 22, scale=True, indicator=(255, 255, 255)), 8)),
            "laboratory meter, 8 bits behind an OLE header"),
    }


def main():
    output = sys.argv[1]
    lines = [
        "-- The family pictures, written by MakeFamilyPictures.py: run it again instead of editing.",
    ]
    for family, (data, what) in sorted(pictures().items()):
        lines.append(f"-- {family}: {what}")
        lines.append(f"UPDATE DeviceFamilies SET Picture = X'{data.hex().upper()}' WHERE Id = {family};")
    with open(output, "w", encoding="ascii") as sql:
        sql.write("\n".join(lines) + "\n")
    if len(sys.argv) > 2:
        write_previews(sys.argv[2])


def write_previews(folder):
    """PNG files of the drawings, to look at them."""
    import os
    os.makedirs(folder, exist_ok=True)
    for family, (data, _) in pictures().items():
        start = data.find(b"BM")
        if start < 0:
            continue
        with open(os.path.join(folder, f"family-{family}.bmp"), "wb") as f:
            f.write(data[start:])


if __name__ == "__main__":
    main()
