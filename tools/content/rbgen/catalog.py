"""The game's CSV tables, read exactly the way the game reads them.

Rows are split at line feeds (blank lines skipped, a trailing carriage return dropped); a field that
starts with a double quote runs to the next double quote (no escapes), any other field to the next
comma. Row 0 is a header. Numbers convert like the C library's atoi/strtod: the leading numeric part,
0 when there is none. An empty field keeps the column's default.
"""

import os
import re


def split_fields(line):
    if line.endswith("\r"):
        line = line[:-1]
    fields = []
    pos = 0
    end = 0
    while end < len(line):
        if line[pos : pos + 1] == '"':
            close = line.find('"', pos + 1)
            if close < 0:
                fields.append(line[pos + 1 :])
                break
            fields.append(line[pos + 1 : close])
            end = close + 1
        else:
            comma = line.find(",", pos)
            end = len(line) if comma < 0 else comma
            fields.append(line[pos:end])
        pos = end + 1
    return fields


def read_rows(path):
    with open(path, "rb") as f:
        data = f.read()
    nul = data.find(b"\0")
    if nul >= 0:
        data = data[:nul]
    text = data.decode("utf-8")
    return [split_fields(line) for line in text.split("\n") if line != ""]


_INT = re.compile(r"\s*[+-]?\d+")
_REAL = re.compile(r"\s*[+-]?(\d+\.?\d*([eE][+-]?\d+)?|\.\d+([eE][+-]?\d+)?)")


def atoi(text):
    m = _INT.match(text)
    return int(m.group(0)) if m else 0


def atof(text):
    m = _REAL.match(text)
    return float(m.group(0)) if m else 0.0


def _field(row, col):
    return row[col] if col < len(row) else ""


def _apply(row, columns):
    """columns: list of (name, converter, default) by column index."""
    out = {}
    for col, (name, conv, default) in enumerate(columns):
        text = _field(row, col)
        out[name] = default if text == "" else conv(text)
    return out


def _flag0(text):
    return atoi(text) == 0


def _flag1(text):
    return atoi(text) == 1


def _text(text):
    return text


SONG_COLUMNS = [
    ("num", atoi, 0),
    ("id", atoi, 0),
    ("name", _text, ""),
    ("mp3", atoi, 0),
    ("mp3r", atoi, 0),
    ("csv", atoi, 0),
    ("val", atoi, 0),
    ("tiles", atoi, 0),
    ("bpm", lambda t: int(atof(t)), 100),
    ("icon", atoi, 1),
    ("author", _text, ""),
    ("manufacturer", _text, ""),
    ("download", atoi, 0),
    ("get", atoi, 0),
    ("hot", _flag0, False),
    ("star1", atoi, 5),
    ("star2", atoi, 10),
    ("star3", atoi, 15),
    ("type", atoi, 0),
    ("new", _flag0, False),
    ("hp", atoi, 2),
    ("difficulty", atoi, 0),
    ("bg_num", atoi, 2),
    ("reward", _text, "diamond"),
    ("bg_count", atoi, 2),
    ("update", atoi, 1),
    ("rec", _text, ""),
    ("need_star", atoi, 0),
    ("chicken", _flag1, False),
]

GUN_COLUMNS = [
    ("index", atoi, 0),
    ("id", atoi, 0),
    ("name", _text, ""),
    ("type", atoi, 0),
    ("gold", atoi, 0),
    ("is_level", _flag0, False),
    ("max_level", atoi, 1),
    ("up_level", atoi, 100),
    ("image", _text, ""),
    ("is_3d", _flag0, False),
    ("image_top", _text, ""),
    ("cur_level", atoi, 1),
    ("music", _text, ""),
    ("level_png", _text, ""),
    ("choose_png", _text, ""),
    ("zhunxin_png", _text, ""),
    ("c3b", _text, "rhymblast2/Wepon1_shoot.c3b"),
    ("c3b_sc", atof, 14.0),
    ("png3d", _text, "rhymblast2/Wepon1.jpg"),
    ("top_c3b", _text, "rhymblast2/Wepon01.c3b"),
    ("top_c3b_sc", atof, 1.0),
    ("rot_y", atof, -145.0),
    ("rot_y_sc", atof, 0.11),
    ("zx_armature", _text, "zx_1_1"),
    ("pos_x", atof, 0.5),
    ("pos_y", atof, -0.6),
    ("reward_exp", atof, 10.0),
    ("need_star", atoi, 0),
    ("chicken", _flag1, False),
]

SKIN_COLUMNS = [
    ("index", atoi, 0),
    ("id", atoi, 0),
    ("name", _text, ""),
    ("type", atoi, 0),
    ("gold", atoi, 0),
    ("image", _text, ""),
    ("sc", atof, 1.0),
    ("tx", _text, ""),
    ("need_star", atoi, 0),
]

CATALOG_LIMIT = 200


def load_table(path, columns):
    if not os.path.exists(path):
        return []
    rows = read_rows(path)[1:]
    return [_apply(r, columns) for r in rows][:CATALOG_LIMIT]


class Catalog:
    """Songs, guns and skins of every table variant the game may load."""

    def __init__(self, resources):
        data = os.path.join(resources, "data")
        self.song_tables = {
            n: load_table(os.path.join(data, n), SONG_COLUMNS)
            for n in ("song_list.csv", "song_list_chicken.csv")
        }
        self.gun_tables = {
            n: load_table(os.path.join(data, n), GUN_COLUMNS) for n in ("gun.csv", "gun_chicken.csv")
        }
        self.skins = load_table(os.path.join(data, "skin.csv"), SKIN_COLUMNS)

    def songs(self):
        """Every distinct song (by id) over both song tables, first table first."""
        seen = {}
        for table in self.song_tables.values():
            for s in table:
                seen.setdefault(s["id"], s)
        return list(seen.values())

    def guns(self):
        seen = {}
        for table in self.gun_tables.values():
            for g in table:
                seen.setdefault(g["id"], g)
        return list(seen.values())

    def all_guns(self):
        """Every gun row of every table (rows of one id may differ between the tables)."""
        return [g for table in self.gun_tables.values() for g in table]

    def gun_sound_folders(self):
        folders = {g["music"] for g in self.all_guns() if g["music"]}
        return sorted(folders)

    def backgrounds(self):
        """(group, index) of every play background the songs can show."""
        out = set()
        for table in self.song_tables.values():
            for s in table:
                for i in range(1, max(s["bg_count"], 1) + 1):
                    out.add((s["bg_num"], i))
        return sorted(out)


def skin_image(pattern, n):
    return pattern.replace("%d", str(n), 1) if pattern else "rhymblast2/wf1_pic_1.png"


def skin_tx(pattern, n):
    return pattern.replace("%d", str(n)) if pattern else "rhymblast2/wf_kuai_1_1.plist"
