#!/usr/bin/env python3
"""Prints ezdxf's own decomposition of the model space of a DXF file, which
the import tests compare with what the program's reader made of it. ezdxf
breaks insertions (with rows and columns and attributes) and dimensions
into their entities (ezdxf.disassemble) and flattens every curve; one item
a line:

    SIZE <diagonal of the extents of every point below>
    CURVE <n>        then n lines "x y z": a flattened path or curve
                     (a mesh gives the outline of each of its faces)
    POINT x y z      a POINT entity, or the centre of a circle, arc or ellipse
    TEXT x y z dx dy dz halign valign ax ay az|text
                     a TEXT or ATTRIB: its insertion point and direction in
                     the world, its justification and alignment point
    MTEXT x y z dx dy dz height attachment|line|line...

Usage: dxf_decompose.py FILE.DXF (exits with 77 when ezdxf is missing)."""
import math
import sys

try:
    import ezdxf
    from ezdxf import disassemble
    from ezdxf.math import Vec3, BoundingBox
except ImportError as error:
    print("SKIP python3-ezdxf is not installed: %s" % error)
    sys.exit(77)

FLATTENING = 1e-5  # of the drawing's size


def world(entity, point):
    return entity.ocs().to_wcs(Vec3(point))


def text_item(entity):
    dxf = entity.dxf
    direction = Vec3.from_deg_angle(dxf.get("rotation", 0))
    if entity.is_backward:
        direction = -direction
    direction = entity.ocs().to_wcs(direction)
    insert = world(entity, dxf.insert)
    align = world(entity, dxf.get("align_point", dxf.insert))
    value = dxf.text
    return "TEXT %r %r %r %r %r %r %d %d %r %r %r|%s" % (
        insert.x, insert.y, insert.z, direction.x, direction.y, direction.z,
        dxf.get("halign", 0), dxf.get("valign", 0), align.x, align.y, align.z, value)


def mtext_item(entity):
    dxf = entity.dxf
    if dxf.hasattr("text_direction"):
        direction = Vec3(dxf.text_direction).normalize()
    else:
        direction = entity.ocs().to_wcs(Vec3.from_deg_angle(dxf.get("rotation", 0)))
    lines = entity.plain_text(split=True)
    insert = Vec3(dxf.insert)
    return "MTEXT %r %r %r %r %r %r %r %d|%s" % (
        insert.x, insert.y, insert.z, direction.x, direction.y, direction.z,
        dxf.char_height, dxf.get("attachment_point", 1), "|".join(lines))


def centre(entity):
    kind = entity.dxftype()
    if kind in ("CIRCLE", "ARC"):
        return world(entity, entity.dxf.center)
    if kind == "ELLIPSE":
        return Vec3(entity.dxf.center)
    return None


points = []  # every point printed, for the size


def curve(vertices):
    points.extend(vertices)
    return "CURVE %d\n" % len(vertices) + "\n".join(
        "%r %r %r" % (v.x, v.y, v.z) for v in vertices)


def main(path):
    doc = ezdxf.readfile(path)
    entities = list(disassemble.recursive_decompose(doc.modelspace()))
    # The flattening from the extents of the control vertices.
    box = BoundingBox()
    for primitive in disassemble.to_primitives(entities):
        box.extend(disassemble.to_control_vertices([primitive]))
    size = box.size.magnitude if box.has_data else 1.0
    items = []
    for entity in entities:
        kind = entity.dxftype()
        if kind == "ATTRIB" and entity.is_invisible:
            continue
        if kind in ("TEXT", "ATTRIB"):
            points.append(world(entity, entity.dxf.insert))
            items.append(text_item(entity))
            continue
        if kind == "MTEXT":
            points.append(Vec3(entity.dxf.insert))
            items.append(mtext_item(entity))
            continue
        if kind in ("ATTDEF", "VIEWPORT"):
            continue
        c = centre(entity)
        if c is not None:
            points.append(c)
            items.append("POINT %r %r %r" % (c.x, c.y, c.z))
        primitive = disassemble.make_primitive(entity, size * FLATTENING)
        if kind == "POINT":
            p = entity.dxf.location
            points.append(Vec3(p))
            items.append("POINT %r %r %r" % (p.x, p.y, p.z))
        elif primitive.mesh is not None:
            # A mesh as the outlines of its faces.
            mesh = primitive.mesh
            for face in mesh.faces:
                vertices = [mesh.vertices[i] for i in face] + [mesh.vertices[face[0]]]
                items.append(curve(vertices))
        elif primitive.path is not None and kind not in ("ARC", "CIRCLE", "ELLIPSE", "SPLINE"):
            for sub in primitive.path.sub_paths():
                vertices = list(sub.flattening(size * FLATTENING))
                if len(vertices) >= 2:
                    items.append(curve(vertices))
        else:
            vertices = list(primitive.vertices())
            if len(vertices) >= 2:
                items.append(curve(vertices))
    extents = BoundingBox(points)
    print("SIZE %r" % (extents.size.magnitude if extents.has_data else 1.0))
    for item in items:
        print(item)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: dxf_decompose.py FILE.DXF")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
