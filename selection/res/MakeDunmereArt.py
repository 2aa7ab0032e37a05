#!/usr/bin/env python3
"""Draws the selection program's icons and bitmaps as XPM files: run it again instead of
editing the files. Usage: MakeDunmereArt.py <folder>"""
import math
import sys

PALETTE = {'.': 'None', 'k': '#303030', 'b': '#2060C0', 'l': '#A0C8F0', 'w': '#FFFFFF', 'g': '#30A040',
           'y': '#F0C000', 'r': '#D03030', 'm': '#909090', 'd': '#1A2F6A', 'p': '#E8EEF8'}


def canvas(w, h, fill='.'):
    return [[fill] * w for _ in range(h)]


def box(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = c


def frame(img, x0, y0, x1, y1, c):
    box(img, x0, y0, x1, y0 + 1, c)
    box(img, x0, y1 - 1, x1, y1, c)
    box(img, x0, y0, x0 + 1, y1, c)
    box(img, x1 - 1, y0, x1, y1, c)


def disc(img, cx, cy, r, c):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                img[y][x] = c


def line(img, x0, y0, x1, y1, c, t=1):
    n = max(abs(x1 - x0), abs(y1 - y0)) * 2 + 1
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        y = y0 + (y1 - y0) * i / n
        box(img, int(x), int(y), int(x) + t, int(y) + t, c)


def write(path, name, img):
    used = sorted({c for row in img for c in row})
    with open(path, 'w') as out:
        out.write('/* XPM */\nstatic const char* %s[] = {\n' % name)
        out.write('"%d %d %d 1",\n' % (len(img[0]), len(img), len(used)))
        for c in used:
            out.write('"%s c %s",\n' % (c, PALETTE[c]))
        out.write(',\n'.join('"' + ''.join(row) + '"' for row in img))
        out.write('\n};\n')


def flowmeter(img, ox=0, oy=0):
    box(img, ox + 8, oy + 2, ox + 24, oy + 5, 'k')
    box(img, ox + 8, oy + 27, ox + 24, oy + 30, 'k')
    box(img, ox + 12, oy + 5, ox + 20, oy + 27, 'l')
    frame(img, ox + 12, oy + 5, ox + 20, oy + 27, 'b')
    box(img, ox + 13, oy + 14, ox + 19, oy + 17, 'k')


def icons():
    out = {}
    img = canvas(32, 32)
    flowmeter(img)
    out[149] = img  # device families
    img = canvas(32, 32)
    for y in range(6, 28):
        half = max(0, int((y - 6) * 0.55)) if y < 20 else int(math.sqrt(max(0, 64 - (y - 20) ** 2)))
        box(img, 16 - half, y, 16 + half, y + 1, 'b')
    disc(img, 16, 21, 7, 'b')
    box(img, 12, 18, 14, 22, 'l')
    out[150] = img  # medium: a drop
    img = canvas(32, 32)
    box(img, 4, 4, 28, 28, 'w')
    frame(img, 4, 4, 28, 28, 'k')
    for i, c in enumerate('gygrg'):
        box(img, 6, 7 + 4 * i, 26, 10 + 4 * i, c)
    out[151] = img  # results: coloured rows
    img = canvas(32, 32)
    box(img, 8, 4, 24, 12, 'w')
    frame(img, 8, 4, 24, 12, 'k')
    box(img, 3, 12, 29, 23, 'm')
    frame(img, 3, 12, 29, 23, 'k')
    box(img, 8, 20, 24, 29, 'w')
    frame(img, 8, 20, 24, 29, 'k')
    out[152] = img  # print
    img = canvas(32, 32)
    disc(img, 16, 16, 13, 'b')
    disc(img, 16, 16, 11, 'w')
    box(img, 12, 8, 20, 11, 'b')
    box(img, 17, 11, 20, 17, 'b')
    box(img, 14, 16, 18, 19, 'b')
    box(img, 14, 21, 18, 25, 'b')
    out[153] = img  # help
    img = canvas(32, 32)
    disc(img, 16, 16, 12, 'm')
    for a in range(8):
        ang = a * math.pi / 4
        disc(img, 16 + 12 * math.cos(ang), 16 + 12 * math.sin(ang), 3.5, 'm')
    disc(img, 16, 16, 5, '.')
    out[154] = img  # settings: a gear
    img = canvas(32, 32)
    box(img, 3, 8, 29, 25, 'w')
    frame(img, 3, 8, 29, 25, 'k')
    line(img, 3, 8, 16, 18, 'k')
    line(img, 28, 8, 16, 18, 'k')
    out[216] = img  # mail
    img = canvas(32, 32)
    flowmeter(img, -6, 0)
    for i in range(6):
        box(img, 20 + i, 12 + i, 21 + i, 20 - i, 'r')
    out[218] = img  # hand-over to the calibration program
    img = canvas(32, 32)
    flowmeter(img)
    disc(img, 25, 25, 6, 'g')
    out[128] = img  # the program
    img = canvas(32, 32)
    box(img, 4, 6, 28, 26, 'd')
    box(img, 7, 9, 25, 23, 'p')
    box(img, 10, 12, 20, 14, 'b')
    box(img, 10, 16, 23, 18, 'b')
    out[156] = img  # the programmers
    return out


# A 5 x 7 pixel font for the product name.
GLYPHS = {
    'D': ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
    'U': ['10001', '10001', '10001', '10001', '10001', '10001', '01110'],
    'N': ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
    'M': ['10001', '11011', '10101', '10101', '10001', '10001', '10001'],
    'E': ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
    'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
}


def text(img, x, y, word, c, scale):
    for letter in word:
        for row, bits in enumerate(GLYPHS[letter]):
            for column, bit in enumerate(bits):
                if bit == '1':
                    box(img, x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, c)
        x += 6 * scale


def splash():
    img = canvas(320, 140, 'p')
    box(img, 0, 0, 320, 34, 'd')
    text(img, 12, 7, 'DUNMERE', 'w', 3)
    flowmeter(img, 270, 40)
    frame(img, 0, 0, 320, 140, 'd')
    box(img, 0, 132, 320, 140, 'l')
    return img


def wizard_bitmap():
    img = canvas(96, 24, '.')
    for i in range(4):
        box(img, 4 + i * 22, 6, 20 + i * 22, 18, 'b' if i % 2 == 0 else 'l')
    return img


def main():
    folder = sys.argv[1]
    for number, img in icons().items():
        write('%s/icon%d.xpm' % (folder, number), 'icon%d' % number, img)
    write('%s/bitmap138.xpm' % folder, 'bitmap138', splash())
    write('%s/bitmap146.xpm' % folder, 'bitmap146', wizard_bitmap())


if __name__ == '__main__':
    main()
