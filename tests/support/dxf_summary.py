"""Reads a DXF file with ezdxf, an independent reader, and prints what the
tests check as one JSON object.

    dxf_summary.py FILE [--points]

--points adds to every ARC, CIRCLE and ELLIPSE 65 points along it from its
start to its end, as ezdxf evaluates it."""
import json
import math
import sys

import ezdxf


def vec(v):
    return [float(v[0]), float(v[1]), float(v[2])]


def main(path, points=False):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    out = {
        "version": doc.dxfversion,
        "auditErrors": [str(e.message) for e in auditor.errors],
        "auditFixes": [str(f.message) for f in auditor.fixes],
        "header": {},
        "layers": [],
        "linetypes": [],
        "styles": [],
        "dimstyles": [],
        "vports": [],
        "appids": [name.dxf.name for name in doc.appids],
        "entities": [],
    }
    for var in ("$ACADVER", "$INSUNITS", "$MEASUREMENT", "$LUNITS", "$LUPREC", "$AUNITS", "$AUPREC"):
        if var in doc.header:
            out["header"][var] = doc.header[var]
    for var in ("$EXTMIN", "$EXTMAX"):
        if var in doc.header:
            out["header"][var] = vec(doc.header[var])
    for layer in doc.layers:
        out["layers"].append({"name": layer.dxf.name, "color": layer.dxf.color,
                              "lineweight": layer.dxf.lineweight, "linetype": layer.dxf.linetype})
    for lt in doc.linetypes:
        pattern = []
        try:
            tags = lt.pattern_tags.tags
            pattern = [float(t.value) for t in tags if t.code == 49]
        except Exception:
            pass
        out["linetypes"].append({"name": lt.dxf.name, "description": lt.dxf.get("description", ""),
                                 "pattern": pattern})
    for style in doc.styles:
        out["styles"].append({"name": style.dxf.name, "font": style.dxf.get("font", ""),
                              "height": style.dxf.get("height", 0.0)})
    for ds in doc.dimstyles:
        keys = ("dimtxt", "dimasz", "dimexo", "dimexe", "dimgap", "dimdec", "dimlunit", "dimdsep",
                "dimclrd", "dimclre", "dimclrt", "dimtad")
        out["dimstyles"].append(dict({"name": ds.dxf.name}, **{k: ds.dxf.get(k) for k in keys}))
    for vp in doc.viewports:
        out["vports"].append({"name": vp.dxf.name, "center": list(vp.dxf.center)[:2],
                              "height": vp.dxf.height, "aspect": vp.dxf.aspect_ratio})
    for e in doc.modelspace():
        t = e.dxftype()
        item = {"type": t, "layer": e.dxf.layer, "lineweight": e.dxf.get("lineweight", -1)}
        if t == "LINE":
            item["start"] = vec(e.dxf.start)
            item["end"] = vec(e.dxf.end)
        elif t in ("CIRCLE", "ARC"):
            ocs = e.ocs()
            item["center"] = vec(ocs.to_wcs(e.dxf.center))
            item["radius"] = e.dxf.radius
            item["extrusion"] = vec(e.dxf.extrusion)
            if points:
                angles = list(e.angles(65)) if t == "ARC" else [i * 360.0 / 64 for i in range(65)]
                item["points"] = [vec(p) for p in e.vertices(angles)]
            if t == "ARC":
                item["startPoint"] = vec(e.start_point)
                item["endPoint"] = vec(e.end_point)
                item["startAngle"] = e.dxf.start_angle
                item["endAngle"] = e.dxf.end_angle
                sweep = (e.dxf.end_angle - e.dxf.start_angle) % 360.0
                mid = math.radians(e.dxf.start_angle + sweep / 2.0)
                c = e.dxf.center
                item["midPoint"] = vec(ocs.to_wcs((c[0] + e.dxf.radius * math.cos(mid),
                                                   c[1] + e.dxf.radius * math.sin(mid), c[2])))
        elif t == "ELLIPSE":
            item["center"] = vec(e.dxf.center)
            item["majorAxis"] = vec(e.dxf.major_axis)
            item["ratio"] = e.dxf.ratio
            item["startParam"] = e.dxf.start_param
            item["endParam"] = e.dxf.end_param
            item["startPoint"] = vec(e.start_point)
            item["endPoint"] = vec(e.end_point)
            if points:
                item["points"] = [vec(p) for p in e.vertices(e.params(65))]
        elif t == "MTEXT":
            item["insert"] = vec(e.dxf.insert)
            item["height"] = e.dxf.char_height
            item["raw"] = e.text
            # Files of release R2000 carry characters outside ASCII as \U+XXXX,
            # which CAD programs show as the characters; ezdxf leaves them.
            item["text"] = ezdxf.decode_dxf_unicode(e.plain_text())
            item["attachment"] = e.dxf.attachment_point
            item["rotation"] = e.get_rotation()
            item["style"] = e.dxf.style
        out["entities"].append(item)
    print(json.dumps(out))


main(sys.argv[1], "--points" in sys.argv[2:])
