# SPDX-License-Identifier: GPL-3.0-or-later
"""Images in the X Window Dump format: the screen that Xvfb keeps in a file (its -fbdir) and what
`xwd` writes. Only what a 24-bit true-colour screen gives is read: Z pixmaps of 24 or 32 bits a
pixel. Only Python's standard library is used."""

import struct

_HEADER = struct.Struct(">25I")
_Z_PIXMAP = 2


class Image:
    def __init__(self, data):
        if len(data) < _HEADER.size:
            raise ValueError("too short for an X window dump")
        (header_size, version, pixmap_format, _depth, self.width, self.height, _xoffset,
         byte_order, _unit, _bit_order, _pad, bits_per_pixel, self._stride, _visual_class,
         red, green, blue, _bits_per_rgb, _entries, colours, *_window) = _HEADER.unpack_from(data)
        if version != 7 or pixmap_format != _Z_PIXMAP or bits_per_pixel not in (24, 32):
            raise ValueError(f"not a true-colour Z pixmap dump (version {version}, format "
                             f"{pixmap_format}, {bits_per_pixel} bits a pixel)")
        self._size = bits_per_pixel // 8
        # The colour map follows the header; the pixels follow the colour map.
        self._start = header_size + colours * 12
        if (len(data) < self._start + self._stride * self.height or
                self._stride < self._size * self.width):
            raise ValueError("the dump holds fewer pixels than its header says")
        self._data = data
        self._order = "little" if byte_order == 0 else "big"
        # A fourth byte of a pixel is padding, whatever it holds.
        self._mask = red | green | blue

    def pixel(self, x, y):
        at = self._start + y * self._stride + self._size * x
        return int.from_bytes(self._data[at:at + self._size], self._order) & self._mask

    def area(self, x, y, width, height):
        """The pixels of the rectangle, row by row, as far as it lies on the image."""
        xs = range(max(x, 0), min(x + width, self.width))
        return [[self.pixel(px, py) for px in xs]
                for py in range(max(y, 0), min(y + height, self.height))]


def read(path):
    with open(path, "rb") as f:
        return Image(f.read())
