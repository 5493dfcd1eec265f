#!/usr/bin/env python3
"""Writes the small seed files of the picture fuzz targets into fuzz/corpus/.

Run from the repository root: python3 tools/make_picture_seeds.py
Everything is built here byte by byte (zlib only), so the seeds are reproducible.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- GIF

def lzw_uncompressed(pixels, min_code_size=8):
    """LZW data that never grows a code: a clear code before the table would widen."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    codes = [clear]
    room = (1 << width) - (clear + 2) - 1
    count = 0
    for p in pixels:
        if count == room:
            codes.append(clear)
            count = 0
        codes.append(p)
        count += 1
    codes.append(end)
    bits = 0
    nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def gif(width, height, palette, frames, loop=None, version=b"GIF89a"):
    size_bits = max(1, (len(palette) - 1).bit_length())
    table = bytearray()
    for i in range(1 << size_bits):
        table += bytes(palette[i] if i < len(palette) else (0, 0, 0))
    data = bytearray(version + struct.pack("<HHBBB", width, height, 0x80 | (size_bits - 1), 0, 0) + table)
    if loop is not None:
        data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", loop) + b"\x00"
    for f in frames:
        left, top, w, h, pixels = f["rect"] + (f["pixels"],)
        if "delay" in f or "transparent" in f or "disposal" in f:
            flags = (f.get("disposal", 0) << 2) | (1 if "transparent" in f else 0)
            data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, f.get("delay", 0), f.get("transparent", 0), 0)
        data += struct.pack("<BHHHHB", 0x2C, left, top, w, h, 0x40 if f.get("interlaced") else 0)
        data += lzw_uncompressed(pixels)
    data += b"\x3b"
    return bytes(data)


def make_gifs():
    palette = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
    write("fuzz_gif", "still_1x1.gif", gif(1, 1, palette[:2], [{"rect": (0, 0, 1, 1), "pixels": [1]}],
                                            version=b"GIF87a"))
    write("fuzz_gif", "transparent_8x6.gif",
          gif(8, 6, palette, [{"rect": (0, 0, 8, 6), "pixels": [(x + y) % 4 for y in range(6) for x in range(8)],
                               "transparent": 0}]))
    frames = [
        {"rect": (0, 0, 6, 6), "pixels": [1] * 36, "delay": 10},
        {"rect": (2, 2, 3, 3), "pixels": [2] * 9, "delay": 20, "disposal": 2},
        {"rect": (0, 0, 2, 2), "pixels": [3, 0, 0, 3], "delay": 30, "transparent": 0, "disposal": 3},
    ]
    write("fuzz_gif", "animated_offsets.gif", gif(6, 6, palette, frames, loop=0))
    write("fuzz_gif", "interlaced_5x9.gif",
          gif(5, 9, palette, [{"rect": (0, 0, 5, 9), "pixels": [y % 4 for y in range(9) for x in range(5)],
                               "interlaced": True}]))


# ---------------------------------------------------------------- PNG

def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, depth, color_type, rows, extra=b""):
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
            + extra + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def make_pngs():
    plte = png_chunk(b"PLTE", bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]))
    trns = png_chunk(b"tRNS", bytes([255, 0]))
    rows4 = [bytes([(0x01 + y) & 0x33, 0x23]) for y in range(4)]
    write("fuzz_png", "palette4_trns.png", png(4, 4, 4, 3, rows4, plte + trns))
    write("fuzz_png", "grey8.png", png(5, 3, 8, 0, [bytes(range(y * 5, y * 5 + 5)) for y in range(3)]))
    write("fuzz_png", "rgb8_trns.png",
          png(3, 2, 8, 2, [bytes([255, 0, 0, 0, 255, 0, 1, 2, 3])] * 2,
              png_chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3))))
    write("fuzz_png", "rgba16.png", png(2, 2, 16, 6, [bytes(range(16))] * 2))
    write("fuzz_png", "grey_alpha8.png", png(2, 2, 8, 4, [bytes([10, 255, 200, 0])] * 2))
    write("fuzz_png", "grey1.png", png(9, 2, 1, 0, [bytes([0xA5, 0x80])] * 2))


# ---------------------------------------------------------------- JPEG

def jpeg(width, height, components):
    """Baseline JPEG whose blocks are all flat (DC difference 0, end of block at once).

    Both Huffman tables hold one symbol, 0, with the one-bit code 0, so every block is
    the two bits 00.
    """
    out = bytearray(b"\xff\xd8")
    out += b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + bytes([1] * 64)
    sof = struct.pack(">BHHB", 8, height, width, components)
    for c in range(components):
        sof += bytes([c + 1, 0x11, 0])
    out += b"\xff\xc0" + struct.pack(">H", 2 + len(sof)) + sof
    one_symbol = bytes([1] + [0] * 15) + b"\x00"
    out += b"\xff\xc4" + struct.pack(">H", 2 + 2 * (1 + 17)) + b"\x00" + one_symbol + b"\x10" + one_symbol
    sos = bytes([components]) + b"".join(bytes([c + 1, 0x00]) for c in range(components)) + b"\x00\x3f\x00"
    out += b"\xff\xda" + struct.pack(">H", 2 + len(sos)) + sos
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * components
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    out += b"\xff\xd9"
    return bytes(out)


def make_jpegs():
    write("fuzz_jpeg", "grey_8x8.jpg", jpeg(8, 8, 1))
    write("fuzz_jpeg", "colour_16x16.jpg", jpeg(16, 16, 3))


# ---------------------------------------------------------------- BMP and DIB

def info_header(width, height, bpp, compression=0, colors_used=0, size=40, extra=b""):
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bpp, compression, 0, 0, 0, colors_used, 0)
    return header + extra + b"\x00" * (size - 40 - len(extra))


def bmp(dib, bits_offset):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + bits_offset) + dib


def make_bmps():
    pal2 = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    dib1 = info_header(9, 2, 1) + pal2 + bytes([0xAA, 0x80, 0, 0, 0x55, 0x00, 0, 0])
    write("fuzz_bmp", "mono_9x2.bmp", bmp(dib1, 48))
    pal3 = bytes([0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0])
    rle8 = info_header(4, 2, 8, 1, 3) + pal3 + bytes([4, 1, 0, 0, 2, 2, 0, 2, 1, 0, 0, 1])
    write("fuzz_bmp", "rle8_4x2.bmp", bmp(rle8, 52))
    rle4 = info_header(5, 2, 4, 2, 3) + pal3 + bytes([5, 0x12, 0, 0, 0, 3, 0x21, 0x20, 0, 1])
    write("fuzz_bmp", "rle4_5x2.bmp", bmp(rle4, 52))
    fields = info_header(2, 2, 16, 3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F) + bytes([0, 0xF8, 0x1F, 0] * 2)
    write("fuzz_bmp", "bitfields565_2x2.bmp", bmp(fields, 52))
    topdown = info_header(2, -2, 24) + bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 1, 2, 3, 0, 0])
    write("fuzz_bmp", "topdown24_2x2.bmp", bmp(topdown, 40))
    v5 = info_header(2, 1, 32, 3, 0, 124, struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)) + \
        bytes([1, 2, 3, 128, 4, 5, 6, 255])
    write("fuzz_bmp", "v5_alpha_2x1.bmp", bmp(v5, 124))

    # Stored picture records: a 32-bit length, then the BMP file image.
    for name, dib, offset in (("record_mono.bin", dib1, 48), ("record_24.bin", topdown, 40),
                              ("record_rle8.bin", rle8, 52)):
        image = bmp(dib, offset)
        write("fuzz_dib", name, struct.pack("<I", len(image)) + image)
    write("fuzz_dib", "packed_dib_bitfields.bin", fields)
    write("fuzz_dib", "record_not_bm.bin", struct.pack("<I", 60) + b"XX" + b"\x00" * 58)


# ---------------------------------------------------------------- read through Qt's plugins

def tga(width, height, pixels, footer=True, top_down=True):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20 if top_down else 0)
    data = header + bytes(pixels)
    if footer:
        data += b"\x00" * 8 + b"TRUEVISION-XFILE.\x00"
    return data


def tiff(width, height, rgb, stated=None):
    """A baseline little-endian RGB TIFF, one uncompressed strip."""
    stated_width, stated_height = stated or (width, height)
    strip = bytes(rgb)
    entries = [
        (256, 4, 1, stated_width),      # ImageWidth
        (257, 4, 1, stated_height),     # ImageLength
        (258, 3, 3, 0),                 # BitsPerSample 8, 8, 8 (at an offset)
        (259, 3, 1, 1),                 # Compression none
        (262, 3, 1, 2),                 # Photometric RGB
        (273, 4, 1, 0),                 # StripOffsets (filled below)
        (277, 3, 1, 3),                 # SamplesPerPixel
        (278, 4, 1, stated_height),     # RowsPerStrip
        (279, 4, 1, len(strip)),        # StripByteCounts
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    strip_offset = bits_offset + 6
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        if tag == 273:
            value = strip_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    out += strip
    return bytes(out)


def ico(width, height, bgra):
    """One 32-bit icon image: a BMP header of twice the height, the pixels, an AND mask."""
    mask_row = ((width + 31) // 32) * 4
    image = info_header(width, height * 2, 32) + bytes(bgra) + b"\x00" * (mask_row * height)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 22) + image


def make_plugin_pictures():
    two_by_two = [0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255]
    write("fuzz_plugin", "rgb_2x2.tga", tga(2, 2, two_by_two))
    write("fuzz_plugin", "bottom_up_2x2.tga", tga(2, 2, two_by_two, top_down=False))
    write("fuzz_plugin", "no_footer_2x2.tga", tga(2, 2, two_by_two, footer=False))
    write("fuzz_plugin", "short_rows.tga", tga(4, 4, two_by_two))
    rgb = [255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]
    write("fuzz_plugin", "rgb_2x2.tif", tiff(2, 2, rgb))
    write("fuzz_plugin", "stated_huge.tif", tiff(2, 2, rgb, stated=(70000, 70000)))
    write("fuzz_plugin", "short_strip.tif", tiff(2, 2, rgb[:5]))
    write("fuzz_plugin", "bgra_2x2.ico", ico(2, 2, [0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 9, 9, 9, 128]))


if __name__ == "__main__":
    make_gifs()
    make_pngs()
    make_jpegs()
    make_bmps()
    make_plugin_pictures()
    for target in ("fuzz_gif", "fuzz_png", "fuzz_jpeg", "fuzz_bmp", "fuzz_dib", "fuzz_plugin"):
        with open(os.path.join(ROOT, target, "README"), "w") as f:
            f.write("Seeds written by tools/make_picture_seeds.py (run it from the repository root).\n")
