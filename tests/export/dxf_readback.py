#!/usr/bin/env python3
"""Reads a DXF file written by the program with ezdxf, an independent
reader, runs ezdxf's audit on it and prints what it found, one item a line:

    AUDIT <errors> <fixes>
    <entity type> <count>          (POINT, LINE, POLYLINE, VERTEX, TEXT)
    SUM <x> <y> <z>                (of every point of every entity)
    STRING <text as UTF-8>         (each text, in file order)

Exits with 77 and says so when ezdxf is not installed; with 1 when the file
cannot be read."""
import sys

try:
    import ezdxf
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
        # The program writes its texts in code page 1251.
        doc = ezdxf.readfile(path, encoding="cp1251")
    except (IOError, ezdxf.DXFStructureError) as error:
        print("ERROR %s" % error)
        return 1
    auditor = doc.audit()
    print("AUDIT %d %d" % (len(auditor.errors), len(auditor.fixes)))
    for error in auditor.errors:
        print("AUDIT-ERROR %s" % error.message)
    counts = {name: 0 for name in ("POINT", "LINE", "POLYLINE", "VERTEX", "TEXT")}
    sums = [0.0, 0.0, 0.0]
    texts = []
    for entity in doc.modelspace():
        kind = entity.dxftype()
        counts[kind] = counts.get(kind, 0) + 1
        if kind == "POLYLINE":
            counts["VERTEX"] += len(entity.vertices)
        if kind == "TEXT":
            texts.append(entity.dxf.text)
        for p in points(entity):
            for k in range(3):
                sums[k] += p[k]
    for name in sorted(counts):
        print("%s %d" % (name, counts[name]))
    print("SUM %.3f %.3f %.3f" % tuple(sums))
    for text in texts:
        print("STRING %s" % text)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: dxf_readback.py FILE.DXF")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
