"""Writers for the engine's asset formats (docs/formats.md): property lists, bitmap-font descriptors,
armature export files and model files. Output is plain text with a fixed key order."""

import json
from xml.sax.saxutils import escape

PLIST_HEAD = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
    '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
    '<plist version="1.0">\n'
)


def _num(v):
    if isinstance(v, bool):
        raise TypeError
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    text = repr(float(v))
    if text.endswith(".0"):
        text = text[:-2]
    return "<real>%s</real>" % text


def _value(v, indent):
    pad = "    " * indent
    if isinstance(v, bool):
        return pad + ("<true/>" if v else "<false/>")
    if isinstance(v, (int, float)):
        return pad + _num(v)
    if isinstance(v, str):
        return pad + "<string>%s</string>" % escape(v)
    if isinstance(v, dict):
        lines = [pad + "<dict>"]
        for k, item in v.items():
            lines.append(pad + "    <key>%s</key>" % escape(k))
            lines.append(_value(item, indent + 1))
        lines.append(pad + "</dict>")
        return "\n".join(lines)
    raise TypeError(type(v))


def plist(root):
    """root: an ordered dict of str -> (int | float | str | bool | dict)."""
    return PLIST_HEAD + _value(root, 0) + "\n</plist>\n"


def fnt(face, size, line_height, base, page_w, page_h, page_file, chars):
    """chars: list of dicts with id, x, y, width, height, xoffset, yoffset, xadvance."""
    lines = [
        'info face="%s" size=%d' % (face, size),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1" % (line_height, base, page_w, page_h),
        'page id=0 file="%s"' % page_file,
        "chars count=%d" % len(chars),
    ]
    for c in chars:
        lines.append(
            "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
            % (c["id"], c["x"], c["y"], c["width"], c["height"], c["xoffset"], c["yoffset"], c["xadvance"])
        )
    return "\n".join(lines) + "\n"


def export_json(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def model(size, texture, attaches=(), animations=(), comment=None, pivot=(0, 0, 0)):
    lines = ["rbmodel 1"]
    if comment:
        lines.append("# " + comment)
    lines.append("size %s %s" % (_short(size[0]), _short(size[1])))
    if any(pivot):
        lines.append("pivot %s %s %s" % tuple(_short(v) for v in pivot))
    lines.append("texture %s" % texture)
    for name, x, y, z in attaches:
        lines.append("attach %s %s %s %s" % (name, _short(x), _short(y), _short(z)))
    for name, seconds in animations:
        lines.append("animation %s %s" % (name, _short(seconds)))
    return "\n".join(lines) + "\n"


def _short(v):
    text = repr(float(v))
    return text[:-2] if text.endswith(".0") else text
