#!/usr/bin/env python3
"""Writes the seed files of fuzz/corpus/fuzz_png_transparency (run from the repository root).

Small palette PNGs with the chunks the transparency rewriter copies: an old tRNS, bKGD,
gAMA, text before and after the image data, one interlaced at 4 bits per pixel.
"""
import struct
import zlib
from pathlib import Path

OUT = Path("fuzz/corpus/fuzz_png_transparency")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, interlace, palette, rows, before=(), after=()):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, 3, 0, 0, interlace)
    plte = b"".join(bytes(c) for c in palette)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + b"".join(before[:1]) + chunk(b"PLTE", plte)
            + b"".join(before[1:]) + chunk(b"IDAT", zlib.compress(raw)) + b"".join(after)
            + chunk(b"IEND", b""))


PALETTE = [(0, 0, 0), (255, 255, 255), (255, 0, 255), (10, 20, 30), (255, 0, 255)]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rows8 = [bytes((x + y) % 5 for x in range(6)) for y in range(4)]
    (OUT / "palette8_chunks.png").write_bytes(png(
        6, 4, 8, 0, PALETTE, rows8,
        before=[chunk(b"gAMA", struct.pack(">I", 45455)), chunk(b"tRNS", bytes([0, 128, 255])),
                chunk(b"bKGD", bytes([1])), chunk(b"tEXt", b"Comment\0seed")],
        after=[chunk(b"tEXt", b"Comment\0after the pixels")]))
    # 4 bits per pixel, Adam7: the rows as the filter sees them are the passes' rows; an
    # all-zero image data stream of the right length keeps this simple.
    width, height = 9, 7
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        cols = len(range(x0, width, dx))
        lines = len(range(y0, height, dy))
        if cols and lines:
            raw += (b"\0" + bytes((cols * 4 + 7) // 8)) * lines
    ihdr = struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 1)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    (OUT / "palette4_interlaced.png").write_bytes(data)
    (OUT / "README").write_text("Seeds written by tools/make_png_transparency_seeds.py (run it from the repository root).\n")


if __name__ == "__main__":
    main()
