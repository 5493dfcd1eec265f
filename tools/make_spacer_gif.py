#!/usr/bin/env python3
"""Writes content/Resource/SPACER.GIF: a 1 x 1 GIF whose one pixel is transparent.

    python3 tools/make_spacer_gif.py content/Resource/SPACER.GIF
"""
import struct
import sys

data = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0)  # screen, 2-colour table
data += bytes([0, 0, 0, 255, 255, 255])  # black, white
data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, 0, 0])  # graphic control: index 0 transparent
data += b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0)  # image descriptor
data += bytes([2, 2, 0x44, 0x01, 0])  # LZW: clear, 0, end
data += b"\x3b"
with open(sys.argv[1], "wb") as f:
    f.write(data)
