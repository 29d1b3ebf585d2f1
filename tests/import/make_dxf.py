#!/usr/bin/env python3
"""Writes the DXF files that the import tests read, with ezdxf, an
independent DXF library:

- the same drawing in releases R12, R2000 and R2018 (R12 without the
  entities it does not know: lightweight polylines, splines and ellipses);
- one file for each kind of drawing that CAD programs write and the reader
  must place as CAD shows it (CASE_*.DXF), which the tests compare with
  ezdxf's own decomposition of the same file (dxf_decompose.py).

Usage: make_dxf.py OUTPUT_DIRECTORY"""
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3

MIRRORED = (0, 0, -1)  # the extrusion direction of entities mirrored in CAD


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


# ---------------------------------------------------------------------------
# The cases


def case_mirrored(doc):
    """Arcs, circles, polylines, texts, solids and insertions mirrored in
    CAD (extrusion -Z), and an arc and a polyline in a tilted plane."""
    msp = doc.modelspace()
    m = {"extrusion": MIRRORED}
    msp.add_arc((-50, 0), 10, 20, 160, dxfattribs=m)
    msp.add_circle((-20, 30, 5), 4, dxfattribs=m)
    msp.add_lwpolyline([(0, 0, 0.5), (20, 0, 0), (20, 10, -0.3), (0, 10, 0)], format="xyb",
                       close=True, dxfattribs={"extrusion": MIRRORED, "elevation": 3})
    msp.add_polyline2d([(30, 0, 0), (40, 5, 1), (50, 0, 0)], format="xyb",
                       dxfattribs={"extrusion": MIRRORED, "elevation": (0, 0, 2)})
    msp.add_text("MIRROR", dxfattribs={"extrusion": MIRRORED, "insert": (10, 40),
                                       "height": 3, "rotation": 15})
    msp.add_solid([(60, 0), (70, 0), (60, 8), (70, 8)], dxfattribs=m)
    msp.add_trace([(80, 0), (90, 0), (80, 4)], dxfattribs=m)
    tilted = Vec3(1, 1, 1).normalize()
    msp.add_arc((5, 5, 5), 7, 0, 270, dxfattribs={"extrusion": tilted})
    msp.add_lwpolyline([(0, 0), (10, 0, -1), (10, 10)], format="xy",
                       dxfattribs={"extrusion": (0, 1, 0)})
    sign = doc.blocks.new(name="SIGN", base_point=(0, 0))
    sign.add_line((0, 0), (5, 0))
    sign.add_arc((5, 2), 2, 270, 90)
    msp.add_blockref("SIGN", (-30, -30), dxfattribs={"extrusion": MIRRORED, "rotation": 30})
    msp.add_blockref("SIGN", (30, -30), dxfattribs={"xscale": -1, "rotation": 45})


def case_paper_space(doc):
    """Model space beside a title block in paper space: only the model comes in."""
    msp = doc.modelspace()
    msp.add_line((100, 100), (200, 150))
    msp.add_circle((150, 120), 10)
    layout = doc.layouts.get("Layout1")
    layout.add_line((0, 0), (420, 0))
    layout.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    layout.add_text("TITLE", dxfattribs={"insert": (300, 10), "height": 5})
    doc.layouts.new("Second").add_circle((10, 10), 3)


def case_paper_space_r12(doc):
    """Paper space of release 12: entities of group 67 = 1 in ENTITIES."""
    msp = doc.modelspace()
    msp.add_line((100, 100), (200, 150))
    paper = doc.layouts.get("Layout1")
    paper.add_line((0, 0), (420, 0))
    paper.add_polyline2d([(0, 0), (420, 0), (420, 297)], close=True)
    paper.add_text("TITLE", dxfattribs={"insert": (300, 10), "height": 5})


def case_minsert(doc):
    """A 5 by 5 grid of a block with attributes, turned; a plain insertion
    with an invisible attribute."""
    msp = doc.modelspace()
    column = doc.blocks.new(name="COLUMN", base_point=(0, 0))
    column.add_lwpolyline([(-1, -1), (1, -1), (1, 1), (-1, 1)], close=True)
    column.add_attdef("MARK", (1.5, 1.5), dxfattribs={"height": 0.5})
    grid = msp.add_blockref("COLUMN", (10, 10), dxfattribs={
        "row_count": 5, "column_count": 5, "row_spacing": 6, "column_spacing": 8,
        "rotation": 20})
    grid.add_attrib("MARK", "K1", (11.5, 11.5), dxfattribs={"height": 0.5, "rotation": 20})
    plain = msp.add_blockref("COLUMN", (-20, 0))
    plain.add_attrib("MARK", "K2", (-18.5, 1.5), dxfattribs={"height": 0.5})
    hidden = plain.add_attrib("NOTE", "hidden", (-18.5, 3), dxfattribs={"height": 0.5})
    hidden.is_invisible = True


def case_mtext(doc):
    """Paragraph texts with formatting codes, turned and placed by their
    attachment points."""
    msp = doc.modelspace()
    msp.add_mtext("{\\fArial|b1;Plan}\\P\\H0.7x;second \\Lline\\l\\Pthird word",
                  dxfattribs={"insert": (0, 50), "char_height": 2.5, "rotation": 30,
                              "attachment_point": 1})
    msp.add_mtext("centre\\Pof two", dxfattribs={"insert": (50, 50), "char_height": 2,
                                                 "attachment_point": 5})
    msp.add_mtext("one \\S1/2; inch", dxfattribs={"insert": (0, 0), "char_height": 1,
                                                  "attachment_point": 7, "text_direction": (0, 1, 0)})


def case_dimension(doc):
    """A linear and an angular-free aligned dimension, drawn from their blocks."""
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0))
    dim = msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(100, 0))
    dim.render()
    aligned = msp.add_aligned_dim(p1=(0, 0), p2=(60, 80), distance=10)
    aligned.render()


def case_hatch(doc):
    """Hatches of every kind of boundary path."""
    msp = doc.modelspace()
    h = msp.add_hatch(color=3)
    h.paths.add_polyline_path([(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)], is_closed=True)
    e = msp.add_hatch(color=4)
    path = e.paths.add_edge_path()
    path.add_line((20, 0), (40, 0))
    path.add_arc((40, 10), 10, -90, 90)
    path.add_line((40, 20), (20, 20))
    path.add_ellipse((20, 10), (0, 10), 0.5, 0, 180)
    c = msp.add_hatch(color=5)
    path = c.paths.add_edge_path()
    path.add_arc((70, 10), 8, 180, 0, ccw=False)
    path.add_line((78, 10), (62, 10))
    s = msp.add_hatch(color=6)
    path = s.paths.add_edge_path()
    path.add_spline(control_points=[(90, 0), (95, 10), (105, 10), (110, 0)], degree=3)
    path.add_line((110, 0), (90, 0))
    t = msp.add_hatch(color=1, dxfattribs={"extrusion": MIRRORED, "elevation": (0, 0, 4)})
    t.paths.add_polyline_path([(0, 30), (10, 30), (5, 40)], is_closed=True)


def case_faces(doc):
    """Solids, traces and 3D faces: their outlines."""
    msp = doc.modelspace()
    msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)])
    msp.add_solid([(20, 0), (30, 0), (25, 8)])
    msp.add_trace([(40, 0), (50, 0), (40, 5), (50, 5)])
    msp.add_3dface([(0, 20, 0), (10, 20, 5), (10, 30, 5), (0, 30, 0)])


def case_meshes(doc):
    """A polygon mesh and a polyface mesh; polylines closed by flags 9 and 129."""
    msp = doc.modelspace()
    mesh = msp.add_polymesh(size=(3, 4))
    for m in range(3):
        for n in range(4):
            mesh.set_mesh_vertex((m, n), (10 * n, 10 * m, (m * n) % 3))
    face = msp.add_polyface()
    face.append_face([(50, 0, 0), (60, 0, 0), (60, 10, 0), (50, 10, 0)])
    face.append_face([(60, 0, 0), (70, 0, 3), (60, 10, 0)])
    p3 = msp.add_polyline3d([(0, 50, 0), (10, 50, 2), (10, 60, 4)], close=True)
    assert p3.dxf.flags == 9
    p2 = msp.add_polyline2d([(20, 50), (30, 50), (30, 60)], close=True)
    p2.dxf.flags = 129


def case_splines(doc):
    """B-splines with degree, knots and weights, and splines of fit points."""
    msp = doc.modelspace()
    msp.add_open_spline([(0, 0), (10, 20), (20, -10), (30, 15), (40, 0)], degree=3)
    msp.add_open_spline([(0, 30), (10, 50), (20, 30)], degree=2)
    msp.add_rational_spline([(40, 30), (40, 50), (60, 50)], weights=[1, 0.7071, 1], degree=2)
    closed = msp.add_spline(degree=3)  # closed: the first three points again, uniform knots
    square = [(70, 0, 0), (90, 0, 0), (90, 20, 0), (70, 20, 0)]
    closed.control_points = square + square[:3]
    closed.knots = list(range(11))
    closed.dxf.flags = 1 | 2
    msp.add_spline([(0, 70), (10, 80), (25, 75), (40, 90), (50, 70)])
    tangents = msp.add_spline([(60, 70), (70, 85), (90, 80)])
    tangents.dxf.start_tangent = (0, 1, 0)
    tangents.dxf.end_tangent = (1, -1, 0)
    knots = msp.add_open_spline([(0, 100), (10, 110), (20, 100), (30, 110), (40, 100)], degree=3)
    knots.knots = [0, 0, 0, 0, 0.2, 1, 1, 1, 1]


def case_fillets(doc):
    """An inch drawing: fillets and holes of a fraction of an inch."""
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (2, 0, 0), (2.1, 0.1), (2.1, 1), (0, 1)], close=True)
    msp.add_arc((2, 0.1), 0.1, 270, 360)
    msp.add_circle((0.5, 0.5), 0.125)
    msp.add_circle((1.5, 0.5), 0.0625)
    msp.add_ellipse((1, 0.8), major_axis=(0.3, 0.1), ratio=0.4, start_param=0.5, end_param=4)


def case_colours(doc):
    """Colours BYLAYER, BYBLOCK, true colour, and layers off and frozen."""
    doc.layers.add("WALLS", color=5)
    doc.layers.add("HIDDEN", color=2).off()
    doc.layers.add("FROZEN", color=3).freeze()
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "WALLS"})  # BYLAYER: blue
    msp.add_line((0, 1), (10, 1), dxfattribs={"layer": "WALLS", "color": 1})  # red
    msp.add_line((0, 2), (10, 2), dxfattribs={"layer": "HIDDEN"})
    msp.add_line((0, 3), (10, 3), dxfattribs={"layer": "FROZEN"})
    msp.add_line((0, 4), (10, 4), dxfattribs={"true_color": ezdxf.rgb2int((0, 250, 5))})
    part = doc.blocks.new(name="PART")
    part.add_line((0, 0), (5, 0), dxfattribs={"color": 0})  # BYBLOCK
    part.add_line((0, 1), (5, 1), dxfattribs={"layer": "0"})  # the insertion's layer
    part.add_line((0, 2), (5, 2), dxfattribs={"layer": "WALLS", "color": 6})
    msp.add_blockref("PART", (20, 0), dxfattribs={"layer": "WALLS", "color": 2})
    msp.add_blockref("PART", (30, 0), dxfattribs={"layer": "FROZEN"})


def case_code_page(doc, text):
    msp = doc.modelspace()
    msp.add_text(text, dxfattribs={"insert": (0, 0), "height": 2})
    msp.add_text("%%c20 %%p0.5 45%%d 100%%%", dxfattribs={"insert": (0, 5), "height": 2})


def case_justified(doc):
    """Texts justified about their alignment points, backwards and upside down."""
    msp = doc.modelspace()
    for i, align in enumerate(["MIDDLE_CENTER", "TOP_RIGHT", "BOTTOM_CENTER", "MIDDLE"]):
        t = msp.add_text("Text%d" % i, dxfattribs={"height": 2, "rotation": 10 * i})
        t.set_placement((10, 10 * i), align=ezdxf.enums.TextEntityAlignment[align])
    msp.add_text("FIT", dxfattribs={"height": 2}).set_placement(
        (0, 50), (30, 60), align=ezdxf.enums.TextEntityAlignment.FIT)
    back = msp.add_text("BACK", dxfattribs={"height": 2, "insert": (0, 70)})
    back.dxf.text_generation_flag = 2
    upside = msp.add_text("DOWN", dxfattribs={"height": 2, "insert": (0, 80)})
    upside.dxf.text_generation_flag = 4


def write_case(directory, name, release, fill, encoding=None, fmt="asc"):
    doc = ezdxf.new(release)
    if encoding:
        doc.encoding = encoding
        doc.header["$DWGCODEPAGE"] = "ANSI_" + encoding[2:]
    fill(doc)
    doc.saveas(os.path.join(directory, "CASE_" + name + ".DXF"), encoding=encoding, fmt=fmt)


def write_cases(directory):
    write_case(directory, "MIRRORED", "R2000", case_mirrored)
    write_case(directory, "MIRRORED12", "R12", lambda d: case_mirrored_r12(d))
    write_case(directory, "PAPER", "R2000", case_paper_space)
    write_case(directory, "PAPER12", "R12", case_paper_space_r12)
    write_case(directory, "MINSERT", "R2000", case_minsert)
    write_case(directory, "MTEXT", "R2000", case_mtext)
    write_case(directory, "DIMENSION", "R2000", case_dimension)
    write_case(directory, "HATCH", "R2000", case_hatch)
    write_case(directory, "FACES", "R2000", case_faces)
    write_case(directory, "MESHES", "R12", case_meshes)
    write_case(directory, "SPLINES", "R2000", case_splines)
    write_case(directory, "FILLETS", "R2000", case_fillets)
    write_case(directory, "COLOURS", "R2004", case_colours)
    write_case(directory, "JUSTIFIED", "R12", case_justified)
    write_case(directory, "CP1252", "R12", lambda d: case_code_page(d, "Ø20 ±0,1 Ä°"), "cp1252")
    write_case(directory, "CP1251", "R12", lambda d: case_code_page(d, "План этажа"), "cp1251")
    write_case(directory, "BINARY", "R2000", case_mirrored, fmt="bin")
    write_case(directory, "BINARY12", "R12", case_meshes, fmt="bin")


def case_mirrored_r12(doc):
    """Release 12 has no lightweight polylines: the mirrored entities it has."""
    msp = doc.modelspace()
    m = {"extrusion": MIRRORED}
    msp.add_arc((-50, 0), 10, 20, 160, dxfattribs=m)
    msp.add_circle((-20, 30, 5), 4, dxfattribs=m)
    msp.add_polyline2d([(30, 0, 0), (40, 5, 1), (50, 0, 0)], format="xyb",
                       dxfattribs={"extrusion": MIRRORED, "elevation": (0, 0, 2)})
    msp.add_text("MIRROR", dxfattribs={"extrusion": MIRRORED, "insert": (10, 40),
                                       "height": 3, "rotation": 15})


def main():
    directory = sys.argv[1]
    write("R12", "R12.DXF", directory, "cp1251")
    write("R2000", "R2000.DXF", directory, None)
    write("R2018", "R2018.DXF", directory, None)
    write_cases(directory)


main()
