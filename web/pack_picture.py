#!/usr/bin/python3
# pack_picture.py - packs a carried picture (a BMP file image) for the web page: its headers as
# they are, its rows as a PNG image, which the page unpacks into the very same bytes
# (assets/packed_pictures.cpp). PNG's row filters let the pictures travel in two thirds of
# the bytes that the BMP images take compressed.
#
#   pack_picture.py IN.bmp OUT.vpk
#
# OUT: "VPK1", the header length (4 bytes, little-endian), the header (every byte before the
# rows), then the PNG: 8-bit pictures as grey, 24-bit ones as three channels (the bytes in
# the BMP's own order), any other as grey rows of the row bytes. The padding at the end of
# each row must be zero, as BMP writers leave it. The packed form is unpacked here again and
# must give the BMP back byte for byte.
import io
import struct
import sys

from PIL import Image


def pack(bmp):
    if bmp[:2] != b"BM" or len(bmp) < 54:
        raise ValueError("not a BMP file")
    offset = struct.unpack_from("<I", bmp, 10)[0]
    width, height = struct.unpack_from("<ii", bmp, 18)
    bits = struct.unpack_from("<H", bmp, 28)[0]
    height = abs(height)
    stride = (width * bits // 8 + 3) // 4 * 4
    if offset + stride * height != len(bmp):
        raise ValueError("unexpected layout")
    if bits in (8, 24):
        channels, columns = bits // 8, width
    else:
        channels, columns = 1, stride
    used = columns * channels
    rows = []
    for y in range(height):
        row = bmp[offset + y * stride: offset + (y + 1) * stride]
        if any(row[used:]):
            raise ValueError("padding bytes that are not zero")
        rows.append(row[:used])
    image = Image.frombytes({1: "L", 3: "RGB"}[channels], (columns, height), b"".join(rows))
    png = io.BytesIO()
    image.save(png, "PNG", optimize=True)
    return b"VPK1" + struct.pack("<I", offset) + bmp[:offset] + png.getvalue(), (stride, used)


def unpack(packed, stride, used):
    offset = struct.unpack_from("<I", packed, 4)[0]
    header = packed[8:8 + offset]
    image = Image.open(io.BytesIO(packed[8 + offset:]))
    pixels = image.tobytes()
    rows = [pixels[y * used:(y + 1) * used] + bytes(stride - used) for y in range(image.size[1])]
    return header + b"".join(rows)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pack_picture.py IN.bmp OUT.vpk")
    with open(sys.argv[1], "rb") as f:
        bmp = f.read()
    try:
        packed, (stride, used) = pack(bmp)
    except ValueError as error:
        sys.exit("pack_picture: %s: %s" % (sys.argv[1], error))
    if unpack(packed, stride, used) != bmp:
        sys.exit("pack_picture: %s does not unpack into the same bytes" % sys.argv[1])
    with open(sys.argv[2], "wb") as f:
        f.write(packed)


if __name__ == "__main__":
    main()
