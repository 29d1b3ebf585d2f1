#!/usr/bin/env python3
"""Writes the DXF files that the import tests read, with ezdxf, an
independent DXF library: the same drawing in releases R12, R2000 and R2018
(R12 without the entities it does not know: lightweight polylines, splines
and ellipses). Usage: make_dxf.py OUTPUT_DIRECTORY"""
import os
import sys

import ezdxf


def add_blocks(doc):
    # A door: a leaf line and a quarter arc of its swing.
    door = doc.blocks.new(name="DOOR", base_point=(1, 1))
    door.add_line((1, 1), (2, 1), dxfattribs={"color": 5, "layer": "4"})
    door.add_arc((1, 1), 1, 0, 90, dxfattribs={"color": 5, "layer": "4"})
    # A window that holds a door: a nested insertion.
    window = doc.blocks.new(name="WINDOW", base_point=(0, 0))
    window.add_point((0, 0, 0), dxfattribs={"color": 6, "layer": "4"})
    window.add_blockref("DOOR", (10, 0), dxfattribs={"color": 6, "layer": "4"})


def add_entities(doc, modern):
    msp = doc.modelspace()
    msp.add_point((1, 2, 3), dxfattribs={"color": 1, "layer": "2"})
    msp.add_line((0, 0, 0), (10, 5, 0), dxfattribs={"color": 2, "layer": "3"})
    msp.add_arc((5, 5), 2, 350, 10, dxfattribs={"color": 3, "layer": "0"})
    msp.add_circle((20, 0), 4, dxfattribs={"color": 4, "layer": "WALLS"})
    # Square with a half-circle bulge on its first edge, closed.
    msp.add_polyline2d([(0, 0, 1), (2, 0, 0), (2, 2, 0), (0, 2, 0)], format="xyb",
                       close=True, dxfattribs={"color": 7, "layer": "5"})
    if modern:
        msp.add_lwpolyline([(30, 0, 0), (32, 0, -1), (34, 0, 0)], format="xyb",
                           close=False, dxfattribs={"color": 8, "layer": "6"})
        msp.add_lwpolyline([(40, 0), (44, 0), (44, 3)], close=True,
                           dxfattribs={"color": 9, "layer": "6"})
        msp.add_open_spline([(50, 0, 0), (51, 2, 0), (53, 2, 0), (54, 0, 0)],
                            dxfattribs={"color": 11, "layer": "7"})
        msp.add_ellipse((0, 20, 0), major_axis=(6, 0, 0), ratio=0.5,
                        dxfattribs={"color": 12, "layer": "7"})
    msp.add_text("Привет, мир", dxfattribs={"color": 13, "layer": "8", "height": 2.5,
                                             "rotation": 30, "insert": (1, 30)})
    msp.add_blockref("DOOR", (100, 50), dxfattribs={"color": 14, "layer": "9",
                                                    "xscale": 2, "yscale": 2,
                                                    "rotation": 90})
    msp.add_blockref("WINDOW", (200, 0), dxfattribs={"color": 14, "layer": "9"})


# R12 in code page 1251; R2000 in ezdxf's default, where Cyrillic goes as
# \U+XXXX escapes; R2018 in UTF-8, as every release from 2007 on.
def write(release, name, directory, encoding):
    doc = ezdxf.new(release)
    if encoding == "cp1251":
        doc.encoding = "cp1251"
        doc.header["$DWGCODEPAGE"] = "ANSI_1251"
    add_blocks(doc)
    add_entities(doc, release != "R12")
    doc.saveas(os.path.join(directory, name), encoding=encoding)


def main():
    directory = sys.argv[1]
    write("R12", "R12.DXF", directory, "cp1251")
    write("R2000", "R2000.DXF", directory, None)
    write("R2018", "R2018.DXF", directory, None)


main()
