# Writes RGB images as PNG files, for the contact sheet.
import struct
import zlib


def _Chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def Write(path, w, h, pixels):
    """pixels: a flat bytearray of w * h RGB triples, row by row."""
    stride = 3 * w
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]
    data = b'\x89PNG\r\n\x1a\n'
    data += _Chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    data += _Chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    data += _Chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)
