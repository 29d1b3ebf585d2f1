#!/usr/bin/env python3
"""Reads a DXF file written by the program with ezdxf, an independent
reader, without telling it the code page (the file's header names it), runs
ezdxf's audit on it and prints what it found, one item a line:

    AUDIT <errors> <fixes>
    ENTITY <type> <layer> <colour index> <r> <g> <b> <n> <x y z of each of n points>
                                   (POINT, LINE, POLYLINE with its vertices, TEXT
                                   with its insertion point; r g b from ezdxf's
                                   colour table)
    STRING <text as UTF-8>         (each text, in file order)
    ACI <index> <r> <g> <b>        (ezdxf's colour table, 1..255)

Exits with 77 and says so when ezdxf is not installed; with 1 when the file
cannot be read."""
import sys

try:
    import ezdxf
    from ezdxf import colors
except ImportError as error:
    print("SKIP python3-ezdxf is not installed: %s" % error)
    sys.exit(77)


def points(entity):
    kind = entity.dxftype()
    if kind == "POINT":
        return [entity.dxf.location]
    if kind == "LINE":
        return [entity.dxf.start, entity.dxf.end]
    if kind == "POLYLINE":
        return [v.dxf.location for v in entity.vertices]
    if kind == "TEXT":
        return [entity.dxf.insert]
    return []


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except (IOError, ezdxf.DXFStructureError) as error:
        print("ERROR %s" % error)
        return 1
    auditor = doc.audit()
    print("AUDIT %d %d" % (len(auditor.errors), len(auditor.fixes)))
    for error in auditor.errors:
        print("AUDIT-ERROR %s" % error.message)
    texts = []
    for entity in doc.modelspace():
        aci = entity.dxf.color
        r, g, b = colors.aci2rgb(aci) if 1 <= aci <= 255 else (-1, -1, -1)
        p = points(entity)
        print("ENTITY %s %s %d %d %d %d %d %s" % (
            entity.dxftype(), entity.dxf.layer, aci, r, g, b, len(p),
            " ".join("%.3f %.3f %.3f" % (q[0], q[1], q[2]) for q in p)))
        if entity.dxftype() == "TEXT":
            texts.append(entity.dxf.text)
    for text in texts:
        print("STRING %s" % text)
    for index in range(1, 256):
        print("ACI %d %d %d %d" % ((index,) + tuple(colors.aci2rgb(index))))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: dxf_readback.py FILE.DXF")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
