#!/usr/bin/env python3
"""Writes two seeds that once held a reader up for seconds and gigabytes:
a PNG with many compressed text chunks before its pixels (fuzz/corpus/png)
and a small PDF whose compressed character map holds many running ranges
over radicals (fuzz/corpus/pdftounicode).

    python3 fuzz/make_text_seeds.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def many_text_chunks_png(count=300, inflated=1 << 20):
    """A 2 x 2 grey PNG; before its pixels `count` zTXt and iTXt chunks,
    each inflating to `inflated` bytes."""
    text = zlib.compress(b"a" * inflated, 9)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 0, 0, 0, 0))
    for i in range(count):
        if i % 2:
            png += chunk(b"iTXt", b"Comment\x00\x01\x00\x00\x00" + text)
        else:
            png += chunk(b"zTXt", b"Comment\x00\x00" + text)
    png += chunk(b"tEXt", b"Title\x00plain text")
    png += chunk(b"IDAT", zlib.compress(b"\x00\x10\x20\x00\x30\x40"))
    return png + chunk(b"IEND", b"")


def many_ranges_pdf(ranges=10000):
    """A PDF laid out as the PDF painter writes one: a font naming a
    compressed character map of `ranges` running ranges, each over 256
    codes whose destinations start at the first radical."""
    entries = b"<0000> <00FF> <2F00>\n" * ranges
    cmap = (b"/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            b"1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
            + str(ranges).encode() + b" beginbfrange\n" + entries + b"endbfrange\nendcmap\nend\nend\n")
    data = zlib.compress(cmap, 9)
    objects = [b"<< /Type /Font /ToUnicode 2 0 R >>",
               b"<< /Length " + str(len(data)).encode() + b" /Filter /FlateDecode >>\nstream\n" + data +
               b"\nendstream"]
    pdf = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += str(number).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    start = len(pdf)
    pdf += b"xref\n0 " + str(len(objects) + 1).encode() + b"\n0000000000 65535 f \n"
    for offset in offsets:
        pdf += b"%010d 00000 n \n" % offset
    pdf += b"trailer\n<< /Size " + str(len(objects) + 1).encode() + b" >>\nstartxref\n" + str(start).encode()
    return pdf + b"\n%%EOF\n"


def write(path, data):
    with open(os.path.join(HERE, path), "wb") as out:
        out.write(data)


if __name__ == "__main__":
    write("corpus/png/many-compressed-text-chunks.png", many_text_chunks_png())
    write("corpus/pdftounicode/character-map-of-10000-radical-ranges.pdf", many_ranges_pdf())
