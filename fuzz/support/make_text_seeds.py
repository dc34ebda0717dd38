#!/usr/bin/env python3
"""Writes the text seeds of the picture targets (fuzz/corpus/wmf, emf and
metafile_part): small WMF and EMF files of every kind of text record the
players read, in fonts of one and of several bytes a character, read left
to right and right to left, spaced by their advances, opaque and clipped,
stretched and turned. Each picture is 120 x 90 pixels (within the targets'
128 a side), so what it draws lands on the picture.

Usage: fuzz/support/make_text_seeds.py [CORPUS]  (default: fuzz/corpus)
"""

import os
import struct
import sys

# ---- WMF: 16-bit words; records are size in words, function, parameters.

ETO_OPAQUE, ETO_CLIPPED, ETO_GLYPH_INDEX, ETO_RTLREADING = 0x2, 0x4, 0x10, 0x80
ETO_IGNORELANGUAGE, ETO_PDY = 0x1000, 0x2000
TA_UPDATECP, TA_RIGHT, TA_CENTER, TA_BOTTOM, TA_BASELINE, TA_RTLREADING = 1, 2, 6, 8, 24, 256
MM_ANISOTROPIC = 8


def words(*values):
    return b"".join(struct.pack("<h" if v < 0 else "<H", v) for v in values)


def wmf_record(function, params=(), data=b"", after=()):
    body = words(*params) + data
    if len(body) % 2:
        body += b"\0"
    body += words(*after)
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def wmf_picture(records, width=120, height=90, objects=8, placeable=True):
    """A WMF of the records; without the placeable header its size is the
    window its records set, or without one what they draw."""
    records += wmf_record(0x0000)
    largest, at = 0, 0
    while at < len(records):
        size = struct.unpack_from("<I", records, at)[0]
        largest = max(largest, size)
        at += 2 * size
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(records)) // 2, objects, largest, 0)
    if not placeable:
        return header + records
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + records


def wmf_start(width=120, height=90):
    return wmf_record(0x020B, (0, 0)) + wmf_record(0x020C, (height, width))


def wmf_font(height, face, charset=0, width=0, escapement=0, weight=400, italic=0, pitch=0):
    face = face[:31]
    data = bytes([italic, 0, 0, charset, 0, 0, 0, pitch]) + face + b"\0" * (32 - len(face))
    return wmf_record(0x02FB, (height, width, escapement, escapement, weight), data)


def wmf_select(index):
    return wmf_record(0x012D, (index,))


def wmf_delete(index):
    return wmf_record(0x01F0, (index,))


def wmf_textout(x, y, text):
    return wmf_record(0x0521, (len(text),), text, (y, x))


def wmf_exttextout(x, y, text, options=0, rect=None, dx=None):
    params = (y, x, len(text), options) + (tuple(rect) if rect else ())
    return wmf_record(0x0A32, params, text, tuple(dx) if dx else ())


def wmf_align(align):
    return wmf_record(0x012E, (align,))


def wmf_bkmode(mode):
    return wmf_record(0x0102, (mode,))


def wmf_colour(function, rgb):
    return wmf_record(function, (rgb & 0xFFFF, rgb >> 16))


# ---- EMF: 32-bit values; records are type, size, fields.


def values(*vs):
    return b"".join(struct.pack("<i" if v < 0 else "<I", v) for v in vs)


def floats(*fs):
    return struct.pack("<%df" % len(fs), *fs)


def emf_record(kind, fields=b""):
    fields += b"\0" * (-len(fields) % 4)
    return struct.pack("<II", kind, 8 + len(fields)) + fields


def emf_picture(records, width=120, height=90, objects=8):
    records += emf_record(14, values(0, 16, 20))
    mm = lambda pixels: round(pixels * 2540 / 96)
    header = values(1, 88, 0, 0, width - 1, height - 1, 0, 0, mm(width), mm(height), 0x464D4520, 0x10000,
                    88 + len(records), 0)
    header += struct.pack("<HH", objects, 0) + values(0, 0, 0, 9600, 9600, 2540, 2540)
    return header + records


def emf_font(index, height, face, charset=0, width=0, escapement=0, weight=400, italic=0):
    name = face.encode("utf-16-le")[:62]
    fields = values(index, height, width, escapement, escapement, weight)
    fields += bytes([italic, 0, 0, charset, 0, 0, 0, 0]) + name + b"\0" * (64 - len(name))
    return emf_record(82, fields)


def emf_select(index):
    return emf_record(37, values(index))


def emf_exttextout(x, y, text, wide, options=0, rect=None, dx=None, mode=1, scale=(0.0, 0.0)):
    """EXTTEXTOUTW of a str (wide) or EXTTEXTOUTA of bytes; dx as given
    (pairs with ETO_PDY)."""
    data = text.encode("utf-16-le") if wide else text
    count = len(text) if wide else len(data)
    at = 76
    dx_at = at + len(data) + (-len(data) % 4) if dx else 0
    fields = values(0, 0, -1, -1, mode) + floats(*scale) + values(x, y, count, at, options)
    fields += values(*(rect if rect else (0, 0, -1, -1))) + values(dx_at)
    fields += data + b"\0" * (-len(data) % 4)
    if dx:
        fields += values(*dx)
    return emf_record(84 if wide else 83, fields)


def emf_smalltextout(x, y, text, options=0, rect=None):
    """SMALLTEXTOUT: 8-bit characters with ETO_SMALL_CHARS (0x200), no
    rectangle with ETO_NO_RECT (0x100)."""
    small = options & 0x200
    data = text if small else text.encode("utf-16-le")
    count = len(data) if small else len(text)
    fields = values(x, y, count, options, 1) + floats(0.0, 0.0)
    if not options & 0x100:
        fields += values(*rect)
    return emf_record(108, fields + data)


def emf_align(align):
    return emf_record(22, values(align))


def emf_bkmode(mode):
    return emf_record(18, values(mode))


# ---- The seeds.


def wmf_text_records():
    """TEXTOUT and EXTTEXTOUT of a Latin font at every alignment, with and
    without advances, opaque and clipped, moving the current position, with
    character extra; a symbol font; a run cut short of its advances."""
    r = wmf_start()
    r += wmf_font(-14, b"Arial") + wmf_select(0)
    r += wmf_colour(0x0209, 0x00800000) + wmf_colour(0x0201, 0x0000FFFF)
    r += wmf_textout(2, 2, b"TextOut")
    r += wmf_exttextout(2, 18, b"Dx spaced", dx=[9, 8, 7, 6, 5, 6, 7, 8, 9])
    r += wmf_bkmode(2) + wmf_exttextout(60, 18, b"Opaque", ETO_OPAQUE, (58, 16, 118, 34))
    r += wmf_bkmode(1) + wmf_exttextout(4, 36, b"Clipped to half", ETO_CLIPPED, (0, 38, 50, 44))
    r += wmf_exttextout(60, 36, b"Both", ETO_OPAQUE | ETO_CLIPPED, (60, 36, 80, 50), [6, 6, 6, 6])
    r += wmf_align(TA_UPDATECP) + wmf_record(0x0214, (54, 2)) + wmf_textout(0, 0, b"cur") + wmf_textout(0, 0, b"rent")
    r += wmf_align(TA_RIGHT | TA_BOTTOM) + wmf_record(0x0108, (3,)) + wmf_textout(118, 88, b"extra")
    r += wmf_align(TA_CENTER | TA_BASELINE) + wmf_record(0x0108, (0,)) + wmf_textout(60, 80, b"centre")
    r += wmf_exttextout(2, 70, b"short dx", dx=[5, 5, 5])  # left out: not all there
    return wmf_picture(r)


def wmf_text_symbols():
    """The symbol fonts' codes as the characters they draw."""
    r = wmf_start() + wmf_font(-16, b"Symbol", charset=2) + wmf_select(0)
    r += wmf_textout(2, 10, b"abgp\xa5") + wmf_exttextout(2, 40, b"\xf0\xe5", dx=[12, 12])
    r += wmf_font(-16, b"Wingdings", charset=2) + wmf_select(1) + wmf_textout(60, 10, b"J\x4a\xfc")
    return wmf_picture(r)


def wmf_text_shift_jis():
    """Shift-JIS (two bytes a character): a face named in it, TEXTOUT, and
    EXTTEXTOUT with an advance a byte and a lead byte cut short."""
    sjis = "日本語テキスト".encode("shift_jis")
    r = wmf_start() + wmf_font(-12, "ＭＳ ゴシック".encode("shift_jis"), charset=128) + wmf_select(0)
    r += wmf_textout(2, 2, sjis)
    r += wmf_exttextout(2, 20, sjis + b"\x82", ETO_OPAQUE, (2, 20, 80, 34), [6] * (len(sjis) + 1))
    return wmf_picture(r)


def wmf_text_hebrew():
    """Hebrew (cp1255) read right to left: by the option with advances, by
    the alignment with Latin and digits inside, from the current position."""
    hebrew = "שלום עולם 123".encode("cp1255")
    r = wmf_start() + wmf_font(-13, b"David", charset=177) + wmf_select(0)
    r += wmf_exttextout(118, 10, hebrew, ETO_RTLREADING, dx=[5] * len(hebrew))
    r += wmf_align(TA_RIGHT | TA_RTLREADING) + wmf_textout(118, 30, "עברית (abc)".encode("cp1255"))
    r += wmf_align(TA_RIGHT | TA_RTLREADING | TA_UPDATECP) + wmf_record(0x0214, (50, 118))
    r += wmf_textout(0, 0, hebrew[:5]) + wmf_textout(0, 0, hebrew[5:])
    return wmf_picture(r)


def wmf_text_arabic():
    """Arabic (cp1256), joined and read right to left, clipped and opaque."""
    arabic = "مرحبا بالعالم 42".encode("cp1256")
    r = wmf_start() + wmf_font(-13, b"Arial", charset=178) + wmf_select(0)
    r += wmf_exttextout(2, 10, arabic, ETO_RTLREADING | ETO_CLIPPED, (0, 10, 60, 24))
    r += wmf_bkmode(2) + wmf_align(TA_RIGHT | TA_RTLREADING)
    r += wmf_exttextout(118, 40, arabic, ETO_OPAQUE, (40, 40, 118, 56), [4] * len(arabic))
    return wmf_picture(r)


def wmf_text_stretched():
    """A font stretched wide, and turned (escapements of 45 and 270
    degrees, bold italic)."""
    r = wmf_start()
    r += wmf_font(-10, b"Arial", width=30) + wmf_select(0) + wmf_textout(2, 2, b"Wide")
    r += wmf_delete(0) + wmf_font(-12, b"Arial", escapement=450, weight=700, italic=1) + wmf_select(0)
    r += wmf_textout(10, 80, b"Turned")
    r += wmf_delete(0) + wmf_font(-12, b"Arial", escapement=2700) + wmf_select(0)
    r += wmf_exttextout(100, 20, b"Down", dx=[7, 7, 7, 7])
    return wmf_picture(r)


def wmf_text_mapped_far():
    """A mapping stretched far one way (MM_ANISOTROPIC: a window 10 x 9000
    units onto 120 x 90 pixels): glyphs 1200 times wider than high, drawn as
    outlines; a font of a pixel given a width of a hundredth."""
    r = wmf_start() + wmf_record(0x0103, (MM_ANISOTROPIC,)) + wmf_record(0x020C, (9000, 10))
    r += wmf_record(0x020E, (90, 120))
    r += wmf_font(-900, b"Arial") + wmf_select(0) + wmf_textout(0, 4000, b"Far")
    r += wmf_delete(0) + wmf_font(-1, b"Arial", width=1) + wmf_select(0) + wmf_textout(1, 7000, b"A\xc0")
    return wmf_picture(r)


def wmf_text_unknown_face():
    """A face no one has, of a fixed pitch and of a roman family, upward."""
    r = wmf_start() + wmf_font(-12, b"No Such Face Here", escapement=900, pitch=0x31) + wmf_select(0)
    r += wmf_textout(20, 85, b"Upward") + wmf_delete(0)
    r += wmf_font(-12, b"No Such Face Here", pitch=0x12) + wmf_select(0) + wmf_textout(40, 40, b"Roman")
    return wmf_picture(r)


def wmf_no_window_texts():
    """No placeable header and no window: the picture is the extent of what
    its records draw, measured by playing them once, then drawn (each text's
    faces, fonts and code page are charged in both): Cyrillic texts (cp1251)
    down the page."""
    r = wmf_font(-16, b"DejaVu Sans", charset=204) + wmf_select(0) + wmf_bkmode(1)
    for i in range(22):
        r += wmf_textout(40, 30 + 20 * i, ("Метка %d" % i).encode("cp1251"))
    return wmf_picture(r, placeable=False)


def wmf_no_window_shift_jis():
    """No placeable header and no window, and text of two bytes a character
    (Shift-JIS) in a face named in it, spaced by advances."""
    sjis = "あ日".encode("shift_jis")
    r = wmf_font(-16, "ＭＳ ゴシック".encode("shift_jis"), charset=128) + wmf_select(0) + wmf_bkmode(1)
    r += wmf_exttextout(40, 500, sjis, dx=[8] * len(sjis)) + wmf_exttextout(40, 520, sjis, dx=[8, 8])
    return wmf_picture(r, placeable=False)


def emf_text_records():
    """EXTTEXTOUTW plain, spaced, by x and y advances (ETO_PDY), opaque,
    clipped, of glyph indices, read right to left, in the compatible mode
    with scales; SMALLTEXTOUT of 8-bit and 16-bit characters, with and
    without its rectangle; EXTTEXTOUTA in Latin."""
    r = emf_font(1, -14, "Arial") + emf_select(1)
    r += emf_exttextout(2, 2, "ExtTextOutW", True)
    r += emf_exttextout(2, 18, "Spaced", True, dx=[10, 9, 8, 7, 6, 5])
    r += emf_exttextout(60, 18, "PDY", True, ETO_PDY, dx=[8, 2, 8, 2, 8, -4])
    r += emf_bkmode(2) + emf_exttextout(2, 34, "Opaque", True, ETO_OPAQUE, (0, 32, 56, 50))
    r += emf_bkmode(1) + emf_exttextout(60, 34, "Clipped away", True, ETO_CLIPPED, (60, 40, 90, 46))
    r += emf_exttextout(2, 50, "\x24\x25\x26", True, ETO_GLYPH_INDEX, dx=[9, 9, 9])
    r += emf_exttextout(40, 50, "abc \u05d0\u05d1\u05d2 123", True, ETO_RTLREADING | ETO_IGNORELANGUAGE)
    r += emf_exttextout(2, 64, "Compat", True, mode=1, scale=(2.5, 0.5))
    r += emf_exttextout(60, 64, b"ANSI bytes", False, dx=[5] * 10)
    r += emf_smalltextout(2, 76, b"small", 0x200 | 0x100)
    r += emf_smalltextout(60, 76, "wide", ETO_OPAQUE, (60, 76, 100, 88))
    r += emf_align(TA_UPDATECP | TA_CENTER) + emf_record(27, values(100, 10)) + emf_exttextout(0, 0, "cp", True)
    return emf_picture(r)


def emf_text_bytes(face, charset, text, codec):
    """EXTTEXTOUTA in a font of a code page of several bytes a character,
    with and without advances (a byte each, by x and y), and SMALLTEXTOUT's
    8-bit characters read in it."""
    data = text.encode(codec)
    r = emf_font(1, -12, face, charset) + emf_select(1)
    r += emf_exttextout(2, 2, data, False)
    r += emf_exttextout(2, 20, data, False, dx=[7] * len(data))
    r += emf_exttextout(2, 40, data, False, ETO_PDY, dx=[7, 1] * len(data))
    r += emf_smalltextout(2, 60, data[:4], 0x200 | 0x100)
    return emf_picture(r)


def emf_text_hebrew_bytes():
    """EXTTEXTOUTA in cp1255 read right to left, by x and y advances, opaque."""
    hebrew = "שלום 123".encode("cp1255")
    r = emf_font(1, -13, "David", 177) + emf_select(1) + emf_align(TA_RIGHT | TA_RTLREADING)
    r += emf_exttextout(118, 20, hebrew, False, ETO_RTLREADING | ETO_PDY | ETO_OPAQUE, (60, 20, 118, 36),
                        [6, 0] * len(hebrew))
    return emf_picture(r)


def emf_text_stretched():
    """A font stretched and turned under a world transform that turns and
    shears, text in the advanced and the compatible mode, then a mapping
    stretched far one way (a window 10 x 9000 units onto 120 x 90)."""
    r = emf_font(1, -12, "Arial", width=25, escapement=300) + emf_select(1)
    r += emf_exttextout(4, 20, "Stretched", True, mode=2)
    r += emf_record(35, floats(0.87, 0.5, -0.5, 0.87, 40.0, 10.0))  # SETWORLDTRANSFORM: turned 30 degrees
    r += emf_exttextout(0, 0, "Turned", True, mode=2)
    r += emf_exttextout(0, 20, "Compatible", True, mode=1)
    r += emf_record(36, floats(1.0, 0.0, 0.8, 1.0, 0.0, 0.0) + values(2))  # MODIFYWORLDTRANSFORM: sheared
    r += emf_font(2, -10, "Courier New", escapement=900) + emf_select(2)
    r += emf_exttextout(10, 60, "Up", True, mode=2, dx=[8, 8])
    r += emf_record(36, floats(1, 0, 0, 1, 0, 0) + values(1))  # MWT_IDENTITY
    r += emf_record(17, values(MM_ANISOTROPIC)) + emf_record(9, values(10, 9000)) + emf_record(11, values(120, 90))
    r += emf_font(3, -900, "Arial") + emf_select(3) + emf_exttextout(0, 5000, "Far", True)
    r += emf_font(4, -1, "Arial", width=1) + emf_select(4) + emf_exttextout(1, 8000, "thin", True)
    return emf_picture(r)


SEEDS = {
    "wmf/text-records.wmf": wmf_text_records,
    "wmf/text-shift-jis.wmf": wmf_text_shift_jis,
    "wmf/text-hebrew.wmf": wmf_text_hebrew,
    "wmf/text-arabic.wmf": wmf_text_arabic,
    "wmf/text-stretched-turned.wmf": wmf_text_stretched,
    "wmf/text-mapped-far.wmf": wmf_text_mapped_far,
    "wmf/text-symbols.wmf": wmf_text_symbols,
    "wmf/text-unknown-face.wmf": wmf_text_unknown_face,
    "wmf/no-window-texts.wmf": wmf_no_window_texts,
    "wmf/no-window-shift-jis.wmf": wmf_no_window_shift_jis,
    "emf/text-records.emf": emf_text_records,
    "emf/text-gb2312.emf": lambda: emf_text_bytes("SimSun", 134, "简体中文", "gbk"),
    "emf/text-hangul.emf": lambda: emf_text_bytes("Gulim", 129, "한국어", "cp949"),
    "emf/text-big5.emf": lambda: emf_text_bytes("MingLiU", 136, "繁體中文", "big5"),
    "emf/text-johab.emf": lambda: emf_text_bytes("Batang", 130, "조합", "johab"),
    "emf/text-hebrew-bytes.emf": emf_text_hebrew_bytes,
    "emf/text-stretched-turned.emf": emf_text_stretched,
    "metafile_part/text-records.wmf": wmf_text_records,
    "metafile_part/text-stretched-turned.emf": emf_text_stretched,
}


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "corpus")
    for name, make in SEEDS.items():
        path = os.path.join(corpus, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(make())
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
