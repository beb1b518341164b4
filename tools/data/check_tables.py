#!/usr/bin/env python3
"""Validates the game's data and language tables under Resources/.

Usage: check_tables.py [project root]   (default: two folders above this script)

The CSV files are split exactly as the game's reader splits them (line feeds, a trailing carriage return
dropped, a field opened by a double quote runs to the next double quote, no escapes, no trimming), so a
table that passes here is read by the game the way it reads here. Exit status 0 when every check passes,
1 otherwise; every failure is printed as "file: message".
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

MAX_ROWS = 200  # every catalog keeps at most 200 entries
MAX_LABELS = 1000  # the label table keeps at most 1000 rows

# Songs whose music is preloaded at start-up from "cv/%d.mp3": they must be packaged.
PRELOADED_SONGS = (88001, 88902, 88316, 88916)
TUTORIAL_SONG = 88306  # the first game's song id before the catalog is consulted
FALLBACK_SONG = 88901  # played directly when no next song can be found
GIFT_SONG = 88316  # one-time gift, start value of the current song, last featured fallback
DEFAULT_GUN, CHICKEN_GUN = 13, 16
DEFAULT_SKIN, GIFT_SKIN = 1, 0
# Shot-sound folders preloaded at start-up; every gun must use one of them.
GUN_SOUND_FOLDERS = ("cv/gun-ak/", "cv/gun-m4/", "cv/gun-pistol/", "cv/gun-scar/", "cv/gun-sniper1/",
                     "cv/gun-sweet/", "cv/gun-uzi/")

# Language names that the language manager parses (everything else becomes English).
PARSEABLE_LANGUAGES = ("english", "chinese", "french", "italian", "german", "spanish", "russian", "korean",
                       "japanese", "portuguese", "arabic", "polish", "turkish", "vietnamese",
                       "chinese_tradition", "thai", "indonesia")
LABEL_COLUMNS = ("CN", "US", "PT", "VN", "IN", "KR", "JP", "TW", "FR", "DE", "ES", "RU")
# Label column shown for each language; languages not listed show "US".
LANGUAGE_COLUMN = {"chinese": "CN", "portuguese": "PT", "vietnamese": "VN", "indonesia": "IN",
                   "korean": "KR", "japanese": "JP", "chinese_tradition": "TW", "french": "FR",
                   "german": "DE", "spanish": "ES", "russian": "RU"}

# Every text key the game code looks up; "level_up" and "code3" are printf formats with one integer.
REQUIRED_LABEL_KEYS = (
    "please_Headphone", "Start_Game", "pause", "carry_On", "not_giveup", "Free_revival", "no_revival",
    "coming_soon", "No_Diamond", "watch_ads", "watch_video", "Sensitivity", "confirm", "adjust_low",
    "adjust_medium", "adjust_high", "adjust_default", "delay_Adjustment", "lag", "All_songs", "Hot_songs",
    "New_songs", "Favorites", "Play_Songs", "normal_level", "Hard_songs", "insane_level", "chicken_gun",
    "level_up", "up", "Equip", "Equipped", "get_freegun", "new_gun", "m_reward", "NEXT", "Vibration",
    "song_voice", "setting_sound", "gun_voice", "language", "setting_rating", "setting_privacy",
    "user_Agreement", "rate_button", "thank_for_title", "rate_feedback", "thanks_for_feedback",
    "shop_turntable", "feedback_1", "feedback_2", "feedback_3", "feedback_4", "feedback_5", "rate_text_1",
    "rate_text_2", "rate_text_3", "rate_text_4", "rate_text_5", "determine_button",
    "Download speed is slow, please wait a moment!", "code1", "code2", "code3", "ads_notloaded")
FORMAT_KEYS = {"level_up": ["%d"], "code3": ["%d"]}

SONG_COLUMNS = ("SongNum", "SongId", "SongName", "SongMp3Id", "SongMp3rId", "SongCsvId", "SongVal", "SongTiles",
                "SongBpm", "SongIcon", "SongAuthor", "SongManufacturer", "SongIsDownload", "SongIsGet",
                "SongIsHot", "SongStar1", "SongStar2", "SongStar3", "SongType", "SongIsNew", "SongHp",
                "SongDifficulty", "SongBgNum", "SongRewardType", "SongBgCount", "SongUpdate", "SongRecStr",
                "SongNeedStar", "SongIsChicken")
GUN_COLUMNS = ("GunIndex", "GunId", "GunName", "GunType", "GunGold", "GunIsLevel", "GunMaxLevel", "GunUpLevel",
               "GunImage", "GunIs3D", "GunImageTop", "GunCurLevel", "GunMusicStr", "GunLevelPng",
               "GunChoosePng", "GunZhunxinPng", "Gun3DC3b", "Gun3DC3bSc", "Gun3DPng", "Gun3DTopC3b",
               "Gun3DTopC3bSc", "GunRotationY", "GunRotationYSc", "GunZxArmature", "GunPosX", "GunPosY",
               "GunRewardExp", "GunNeedStar", "GunIsChicken")
SKIN_COLUMNS = ("SkinIndex", "SkinId", "SkinName", "SkinType", "SkinGold", "SkinImage", "SkinSc", "SkinTx",
                "SkinNeedStar")
REC_COLUMNS = ("RecName", "DailySongs", "RecSongs")

INT_RE = re.compile(r"-?[0-9]+\Z")
FLOAT_RE = re.compile(r"-?[0-9]+(\.[0-9]+)?\Z")
PRINTF_RE = re.compile(r"%[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z%]")


class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.checks = 0

    def path(self, rel):
        return os.path.join(self.root, "Resources", rel)

    def check(self, cond, where, msg):
        self.checks += 1
        if not cond:
            self.errors.append("%s: %s" % (where, msg))
        return cond


# ---- the game's CSV splitting rules ----

def split_fields(line):
    """Splits one line into fields; returns (fields, problems)."""
    problems = []
    if line.endswith("\r"):
        line = line[:-1]
    fields, pos = [], 0
    prev_end = 0
    while prev_end < len(line):
        if pos < len(line) and line[pos] == '"':
            close = line.find('"', pos + 1)
            if close < 0:
                problems.append("quoted field at %d has no closing quote" % pos)
                fields.append(line[pos + 1:])
                break
            fields.append(line[pos + 1:close])
            end = close + 1
            if end < len(line) and line[end] != ",":
                problems.append("text after the closing quote at %d is lost" % close)
                end = line.find(",", end)
                end = len(line) if end < 0 else end
        else:
            end = line.find(",", pos)
            end = len(line) if end < 0 else end
            fields.append(line[pos:end])
        prev_end = end
        pos = end + 1
    return fields, problems


def read_csv(ck, rel):
    """Returns the non-empty lines of a table as lists of fields, or None when the file is unreadable."""
    try:
        with open(ck.path(rel), "rb") as f:
            data = f.read()
    except OSError as e:
        ck.check(False, rel, "cannot be read (%s)" % e.strerror)
        return None
    if b"\0" in data:
        ck.check(False, rel, "contains a NUL byte; the game stops reading there")
        data = data[:data.index(b"\0")]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        ck.check(False, rel, "is not UTF-8 (%s)" % e)
        return None
    ck.check(not text.startswith("\ufeff"), rel, "starts with a byte-order mark (it would join the first header)")
    rows = []
    for n, line in enumerate((l for l in text.split("\n") if l != ""), 1):
        fields, problems = split_fields(line)
        for p in problems:
            ck.check(False, "%s row %d" % (rel, n), p)
        rows.append(fields)
    return rows


def parse_rows(ck, rel, columns):
    """Checks the header and column counts; returns a list of (row number, {column: text})."""
    rows = read_csv(ck, rel)
    if rows is None:
        return []
    if not ck.check(len(rows) >= 2, rel, "needs a header row and at least one data row"):
        return []
    ck.check(tuple(rows[0]) == columns, rel, "header must be %s" % ",".join(columns))
    out = []
    for n, fields in enumerate(rows[1:], 1):
        where = "%s row %d" % (rel, n)
        if not ck.check(len(fields) == len(columns), where,
                        "has %d fields, expected %d" % (len(fields), len(columns))):
            continue
        for name, value in zip(columns, fields):
            ck.check(value == value.strip(), where, "%s has leading or trailing blanks" % name)
        out.append((n, dict(zip(columns, fields))))
    ck.check(len(out) <= MAX_ROWS, rel, "has %d rows; the game keeps only %d" % (len(out), MAX_ROWS))
    return out


def as_int(ck, where, row, name, lo=None, hi=None, allow_empty=False):
    text = row[name]
    if text == "" and allow_empty:
        return None
    if not ck.check(INT_RE.match(text) is not None, where, "%s must be an integer, got %r" % (name, text)):
        return None
    value = int(text)
    if lo is not None or hi is not None:
        ck.check((lo is None or value >= lo) and (hi is None or value <= hi), where,
                 "%s = %d outside %s..%s" % (name, value, lo, hi))
    return value


def as_float(ck, where, row, name, lo=None, hi=None):
    text = row[name]
    if not ck.check(FLOAT_RE.match(text) is not None, where, "%s must be a number, got %r" % (name, text)):
        return None
    value = float(text)
    ck.check((lo is None or value >= lo) and (hi is None or value <= hi), where,
             "%s = %s outside %s..%s" % (name, text, lo, hi))
    return value


def id_list(ck, where, name, text):
    """Splits an underscore-joined id list the way the game does; every piece must be an id."""
    pieces = text.split("_")
    ok = all(INT_RE.match(p) for p in pieces)
    ck.check(ok, where, "%s must be ids joined by '_', got %r" % (name, text))
    return [int(p) for p in pieces] if ok else []


def printf_specs(text):
    return [m.group(0) for m in PRINTF_RE.finditer(text)]


# ---- song catalogs ----

def check_songs(ck, rel, chicken_list):
    rows = parse_rows(ck, rel, SONG_COLUMNS)
    songs = []
    for n, row in rows:
        where = "%s row %d" % (rel, n)
        s = {"row": n, "name": row["SongName"]}
        s["num"] = as_int(ck, where, row, "SongNum", 0)
        s["id"] = as_int(ck, where, row, "SongId", 1)
        for col in ("SongMp3Id", "SongMp3rId", "SongCsvId", "SongIcon"):
            s[col] = as_int(ck, where, row, col, 1)
        s["price"] = as_int(ck, where, row, "SongVal", 0, 999999)
        as_int(ck, where, row, "SongTiles", 0)
        s["bpm"] = as_float(ck, where, row, "SongBpm", 90, 160)
        s["download"] = as_int(ck, where, row, "SongIsDownload", 0, 1)
        s["locked"] = as_int(ck, where, row, "SongIsGet", 0) not in (0, None)
        as_int(ck, where, row, "SongIsHot", 0, 1)
        as_int(ck, where, row, "SongIsNew", 0, 1)
        stars = [as_int(ck, where, row, c, 0) for c in ("SongStar1", "SongStar2", "SongStar3")]
        if None not in stars:
            ck.check(stars[0] <= stars[1] <= stars[2], where, "star rewards must not fall with more stars")
        as_int(ck, where, row, "SongType", 0)
        as_int(ck, where, row, "SongHp", 1, 5)
        as_int(ck, where, row, "SongDifficulty", 0, 2)
        as_int(ck, where, row, "SongBgNum", 1)
        as_int(ck, where, row, "SongBgCount", 1)
        s["update"] = as_int(ck, where, row, "SongUpdate", 0, 1)
        s["need"] = as_int(ck, where, row, "SongNeedStar", 0)
        s["chicken"] = as_int(ck, where, row, "SongIsChicken", 0, 1)
        s["rec"] = id_list(ck, where, "SongRecStr", row["SongRecStr"]) if row["SongRecStr"] else []
        ck.check(row["SongName"] != "", where, "SongName is empty")
        ck.check(";" not in row["SongName"], where, "SongName must not contain ';' (analytics lists use it)")
        ck.check(row["SongAuthor"] != "", where, "SongAuthor is empty")
        ck.check(row["SongRewardType"] == "diamond", where, "SongRewardType must be 'diamond'")
        # Music, previews and charts are all looked up by the song id.
        for col in ("SongMp3Id", "SongCsvId", "SongIcon"):
            ck.check(s[col] == s["id"], where, "%s must equal SongId" % col)
        if s["locked"] and s["need"] == 0:
            ck.check(s["price"] and s["price"] > 0, where, "a locked song without star requirement needs a price")
        if not s["locked"]:
            ck.check(s["need"] == 0, where, "an unlocked song must not carry a star requirement")
            # Unlocked songs can be started without the download screen (new-gun dialog, next song).
            ck.check(s["download"] == 0, where, "an unlocked song must be packaged (SongIsDownload 0)")
        if s["download"] == 0:
            ck.check(s["update"] == 1, where, "a packaged song keeps SongUpdate 1 (its chart is packaged)")
        if not chicken_list:
            ck.check(s["chicken"] == 0, where, "only the chicken list may flag chicken songs")
        songs.append(s)

    by_id = {}
    for s in songs:
        ck.check(s["id"] not in by_id, "%s row %d" % (rel, s["row"]), "SongId %s repeats" % s["id"])
        by_id.setdefault(s["id"], s)
    nums = [s["num"] for s in songs]
    ck.check(len(set(nums)) == len(nums), rel, "SongNum values repeat")
    previews = [s["SongMp3rId"] for s in songs]
    ck.check(len(set(previews)) == len(previews), rel, "SongMp3rId values repeat (preview look-up is by it)")

    if songs:
        first = songs[0]
        ck.check(first["id"] == TUTORIAL_SONG, rel, "the first row must be the tutorial song %d" % TUTORIAL_SONG)
        for s in songs[:3]:
            ck.check(not s["locked"] and s["download"] == 0, rel,
                     "the first three songs (first game and the next ones) must be packaged and unlocked; "
                     "row %d is not" % s["row"])
    for sid in PRELOADED_SONGS + (TUTORIAL_SONG, FALLBACK_SONG):
        if ck.check(sid in by_id, rel, "song %d is missing" % sid):
            ck.check(by_id[sid]["download"] == 0, rel, "song %d must be packaged" % sid)
    if FALLBACK_SONG in by_id:
        ck.check(not by_id[FALLBACK_SONG]["locked"], rel, "fallback song %d must be unlocked" % FALLBACK_SONG)
    if GIFT_SONG in by_id:
        g = by_id[GIFT_SONG]
        ck.check(g["locked"] and g["need"] == 0, rel,
                 "gift song %d must start locked with no star requirement" % GIFT_SONG)

    # Recommendations after a song feed the featured card: they must name eligible songs.
    for s in songs:
        where = "%s row %d" % (rel, s["row"])
        for rid in s["rec"]:
            r = by_id.get(rid)
            if ck.check(r is not None, where, "SongRecStr names unknown song %d" % rid):
                ck.check(r["locked"] and r["need"] == 0 and rid != s["id"], where,
                         "SongRecStr song %d must be another song that is locked without star requirement" % rid)

    # Star requirements must be reachable: keep unlocking what the stars of the open songs pay for.
    reachable = sum(3 for s in songs if s["need"] == 0)
    pending = sorted((s for s in songs if s["need"]), key=lambda s: s["need"])
    for s in pending:
        if ck.check(s["need"] <= reachable, "%s row %d" % (rel, s["row"]),
                    "SongNeedStar %d cannot be reached (at most %d stars)" % (s["need"], reachable)):
            reachable += 3
    kinds = {"downloadable with packaged chart": any(s["download"] == 1 and s["update"] == 1 for s in songs),
             "downloadable with downloaded chart": any(s["download"] == 1 and s["update"] == 0 for s in songs),
             "star-locked": any(s["need"] for s in songs),
             "hot": any(row["SongIsHot"] == "0" for _, row in rows),
             "new": any(row["SongIsNew"] == "0" for _, row in rows)}
    if chicken_list:
        kinds["chicken"] = any(s["chicken"] for s in songs)
    for kind, present in kinds.items():
        ck.check(present, rel, "has no %s song" % kind)
    return by_id, 3 * len(songs)


# ---- gun and skin catalogs ----

def check_guns(ck, rel, chicken_list, max_stars):
    rows = parse_rows(ck, rel, GUN_COLUMNS)
    guns = {}
    indices = []
    for n, row in rows:
        where = "%s row %d" % (rel, n)
        gid = as_int(ck, where, row, "GunId", 1)
        g = {"row": n}
        indices.append(as_int(ck, where, row, "GunIndex", 1))
        g["type"] = as_int(ck, where, row, "GunType", 0, 2)
        g["gold"] = as_int(ck, where, row, "GunGold", 0, 999999)
        g["levelled"] = row["GunIsLevel"] == "0"
        as_int(ck, where, row, "GunIsLevel", 0, 1)
        max_level = as_int(ck, where, row, "GunMaxLevel", 1, allow_empty=True) or 1
        as_int(ck, where, row, "GunUpLevel", 0, allow_empty=True)
        if g["levelled"]:
            ck.check(max_level >= 2, where, "an upgradable gun needs GunMaxLevel of 2 or more")
            ck.check(row["GunUpLevel"] != "", where, "an upgradable gun needs GunUpLevel (0 = by video)")
        as_int(ck, where, row, "GunIs3D", 0, 1)
        as_int(ck, where, row, "GunCurLevel", 1, max_level)
        g["need"] = as_int(ck, where, row, "GunNeedStar", 0)
        g["chicken"] = as_int(ck, where, row, "GunIsChicken", 0, 1)
        exp = as_float(ck, where, row, "GunRewardExp", 0.0, 100.0)
        ck.check(exp is None or exp > 0, where, "GunRewardExp must be above 0")
        for col, lo, hi in (("Gun3DC3bSc", 0.01, 100), ("Gun3DTopC3bSc", 0.01, 100),
                            ("GunRotationY", -360, 360), ("GunRotationYSc", -1, 1),
                            ("GunPosX", -1, 1), ("GunPosY", -1, 1)):
            as_float(ck, where, row, col, lo, hi)
        ck.check(row["GunName"] != "" and ";" not in row["GunName"], where, "GunName must be set, without ';'")
        ck.check(row["GunMusicStr"] in GUN_SOUND_FOLDERS, where,
                 "GunMusicStr %r is not one of the preloaded sound folders" % row["GunMusicStr"])
        for col, prefix, ext in (("GunImage", "", ".png"), ("GunImageTop", "", ".png"),
                                 ("GunLevelPng", "", ".png"), ("GunChoosePng", "", ".png"),
                                 ("GunZhunxinPng", "rhymblast2/", ".png"), ("Gun3DC3b", "rhymblast2/", ".c3b"),
                                 ("Gun3DPng", "rhymblast2/", ".jpg"), ("Gun3DTopC3b", "rhymblast2/", ".c3b")):
            ck.check(row[col].startswith(prefix) and row[col].endswith(ext) and "%" not in row[col], where,
                     "%s %r must be a %s file under '%s'" % (col, row[col], ext, prefix or "any folder"))
        ck.check(re.match(r"[A-Za-z0-9_]+\Z", row["GunZxArmature"]) is not None, where,
                 "GunZxArmature must be an armature name")
        if g["type"] == 0:
            ck.check(g["need"] == 0, where, "an owned gun must not carry a star requirement")
        if g["chicken"]:
            ck.check(chicken_list, where, "only the chicken list may flag chicken guns")
        if g["need"]:
            ck.check(g["need"] <= max_stars, where, "GunNeedStar %d exceeds the %d stars the songs give"
                     % (g["need"], max_stars))
        if gid is not None:
            ck.check(gid not in guns, where, "GunId %d repeats" % gid)
            guns.setdefault(gid, g)
    ck.check(len(set(indices)) == len(indices), rel, "GunIndex values repeat")
    if ck.check(DEFAULT_GUN in guns, rel, "gun %d is missing" % DEFAULT_GUN):
        ck.check(guns[DEFAULT_GUN]["type"] == 0 and not guns[DEFAULT_GUN]["chicken"], rel,
                 "gun %d must be owned from the start and not a chicken gun" % DEFAULT_GUN)
    if ck.check(CHICKEN_GUN in guns, rel, "gun %d is missing" % CHICKEN_GUN) and chicken_list:
        ck.check(guns[CHICKEN_GUN]["type"] == 0 and guns[CHICKEN_GUN]["chicken"], rel,
                 "gun %d must be an owned chicken gun in the chicken list" % CHICKEN_GUN)
    targets = [g for g in guns.values() if g["type"] not in (0, 2) and g["need"] == 0 and not g["chicken"]]
    ck.check(targets, rel, "no gun can be earned on the game-over progress bar")
    ck.check(any(g["type"] == 2 for g in guns.values()), rel, "has no coming-soon gun")
    ck.check(any(g["need"] for g in guns.values()), rel, "has no star-locked gun")
    ck.check(any(g["type"] == 1 and g["need"] == 0 and g["gold"] == 0 for g in guns.values()), rel,
             "has no gun unlocked by video")
    ck.check(any(g["levelled"] and g["type"] == 0 for g in guns.values()), rel,
             "has no upgradable gun that is owned from the start")
    return set(guns)


def check_skins(ck, rel, max_stars):
    rows = parse_rows(ck, rel, SKIN_COLUMNS)
    skins = {}
    for n, row in rows:
        where = "%s row %d" % (rel, n)
        sid = as_int(ck, where, row, "SkinId", 0)
        s = {"row": n}
        as_int(ck, where, row, "SkinIndex", 0)
        s["type"] = as_int(ck, where, row, "SkinType", 0)
        s["gold"] = as_int(ck, where, row, "SkinGold", 0, 999999)
        s["need"] = as_int(ck, where, row, "SkinNeedStar", 0, max_stars)
        as_float(ck, where, row, "SkinSc", 0.1, 3.0)
        ck.check(row["SkinName"] != "" and ";" not in row["SkinName"], where, "SkinName must be set, without ';'")
        ck.check(printf_specs(row["SkinImage"]) == ["%d"] and row["SkinImage"].endswith(".png"), where,
                 "SkinImage must be a .png pattern with exactly one %d")
        ck.check(printf_specs(row["SkinTx"]) == ["%d", "%d"] and row["SkinTx"].endswith(".plist"), where,
                 "SkinTx must be a .plist pattern with exactly two %d")
        if sid is not None:
            ck.check(sid not in skins, where, "SkinId %d repeats" % sid)
            skins.setdefault(sid, s)
    if ck.check(DEFAULT_SKIN in skins, rel, "skin %d is missing" % DEFAULT_SKIN):
        ck.check(skins[DEFAULT_SKIN]["type"] == 0, rel, "skin %d must be owned from the start" % DEFAULT_SKIN)
    if ck.check(GIFT_SKIN in skins, rel, "skin %d is missing" % GIFT_SKIN):
        ck.check(skins[GIFT_SKIN]["type"] != 0, rel, "gift skin %d must start locked" % GIFT_SKIN)
    ck.check(any(s["type"] and s["need"] == 0 and s["gold"] == 0 for s in skins.values()), rel,
             "has no skin unlocked by video")
    ck.check(any(s["type"] and s["need"] for s in skins.values()), rel, "has no star-locked skin")
    return set(skins)


# ---- recommendations and languages ----

def check_rec_list(ck, catalogs, language_names):
    rel = "data/rec_list.csv"
    rows = parse_rows(ck, rel, REC_COLUMNS)
    names = []
    for n, row in rows:
        where = "%s row %d" % (rel, n)
        names.append(row["RecName"])
        daily = id_list(ck, where, "DailySongs", row["DailySongs"])
        ck.check(len(daily) == 7, where, "DailySongs needs one id per weekday (7), has %d" % len(daily))
        pool = id_list(ck, where, "RecSongs", row["RecSongs"])
        ck.check(pool, where, "RecSongs is empty")
        for cat_rel, by_id in catalogs:
            for sid in daily:
                s = by_id.get(sid)
                if ck.check(s is not None, where, "daily song %d is not in %s" % (sid, cat_rel)):
                    ck.check(s["locked"] and s["need"] == 0, where,
                             "daily song %d must be locked without star requirement in %s" % (sid, cat_rel))
            for sid in pool:
                # The hot tab waits for every recommended id to appear in the catalog.
                ck.check(sid in by_id, where, "recommended song %d is not in %s" % (sid, cat_rel))
    ck.check(len(set(names)) == len(names), rel, "RecName values repeat")
    ck.check(names[:1] == ["english"], rel, "the first row (used for languages without a row) must be english")
    for name in language_names:
        ck.check(name in names, rel, "has no row for supported language %r" % name)


def load_json(ck, rel):
    try:
        with open(ck.path(rel), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        ck.check(False, rel, "cannot be read as JSON (%s)" % e)
        return None


def check_language_support(ck):
    rel = "data/language_support.json"
    data = load_json(ck, rel)
    if not ck.check(isinstance(data, list) and data, rel, "must be a non-empty array"):
        return []
    names = []
    for i, entry in enumerate(data):
        where = "%s entry %d" % (rel, i)
        if not ck.check(isinstance(entry, dict) and set(entry) == {"type", "name"}, where,
                        "must be an object with exactly 'type' and 'name'"):
            continue
        ck.check(isinstance(entry["name"], str) and entry["name"].strip() != "", where, "name is empty")
        if ck.check(entry["type"] in PARSEABLE_LANGUAGES, where, "type %r is not a language name" % entry["type"]):
            names.append(entry["type"])
    ck.check(len(set(names)) == len(names), rel, "a language is listed twice")
    ck.check("english" in names, rel, "english must be supported (the fallback language)")
    return names


def check_labels(ck, language_names, item_names):
    rel = "data/language.json"
    data = load_json(ck, rel)
    if not ck.check(isinstance(data, list), rel, "must be an array"):
        return {}
    ck.check(len(data) <= MAX_LABELS, rel, "has %d rows; the game keeps only %d" % (len(data), MAX_LABELS))
    table = {}
    for i, entry in enumerate(data):
        where = "%s entry %d" % (rel, i)
        members = ("key",) + LABEL_COLUMNS
        if not ck.check(isinstance(entry, dict) and set(entry) == set(members)
                        and all(isinstance(entry[m], str) for m in members), where,
                        "must hold exactly the string members %s" % ", ".join(members)):
            continue
        key = entry["key"]
        where = "%s key %r" % (rel, key)
        ck.check(key not in table, where, "repeats (only the first row is ever used)")
        expected = FORMAT_KEYS.get(key, [])
        for col in LABEL_COLUMNS:
            text = entry[col]
            ck.check(text.strip() != "" and text == text.strip(), where, "%s is empty or padded" % col)
            ck.check(printf_specs(text) == expected, where,
                     "%s must hold the format placeholders %s, got %r" % (col, expected, text))
        table.setdefault(key, entry)
    for key in REQUIRED_LABEL_KEYS:
        ck.check(key in table, rel, "misses the key %r" % key)
    for name in item_names:
        ck.check(name in table or not re.search(r"[a-z]{3}", name), rel,
                 "misses the catalog name %r (names that are words need a translation)" % name)

    # Each string table repeats the label texts of its language, so both look-ups agree.
    for name in sorted(set(language_names) | {"chinese"}):
        srel = "language/%s/strMap.xml" % name
        try:
            root = ET.parse(ck.path(srel)).getroot()
        except (OSError, ET.ParseError) as e:
            ck.check(False, srel, "cannot be read as XML (%s)" % e)
            continue
        if not ck.check(root.tag == "string", srel, "root element must be 'string'"):
            continue
        items = {}
        for item in root:
            if ck.check(item.tag == "item" and set(item.attrib) == {"key", "value"}, srel,
                        "every child must be <item key=... value=.../>"):
                ck.check(item.attrib["key"] not in items, srel, "key %r repeats" % item.attrib["key"])
                items[item.attrib["key"]] = item.attrib["value"]
        col = LANGUAGE_COLUMN.get(name, "US")
        ck.check(set(items) == set(table), srel, "keys differ from data/language.json: missing %s, extra %s"
                 % (sorted(set(table) - set(items))[:5], sorted(set(items) - set(table))[:5]))
        for key, value in items.items():
            if key in table:
                ck.check(value == table[key][col], srel, "value of %r differs from column %s" % (key, col))
    return table


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    ck = Checker(os.path.abspath(root))
    songs, max_stars = check_songs(ck, "data/song_list.csv", False)
    chicken_songs, _ = check_songs(ck, "data/song_list_chicken.csv", True)
    ck.check(set(songs) == set(chicken_songs), "data/song_list_chicken.csv",
             "must list the same song ids as data/song_list.csv")
    check_guns(ck, "data/gun.csv", False, max_stars)
    check_guns(ck, "data/gun_chicken.csv", True, max_stars)
    check_skins(ck, "data/skin.csv", max_stars)
    languages = check_language_support(ck)
    check_rec_list(ck, [("data/song_list.csv", songs), ("data/song_list_chicken.csv", chicken_songs)], languages)
    item_names = set()
    for rel, col in (("data/gun.csv", "GunName"), ("data/skin.csv", "SkinName")):
        for _, row in parse_rows(Checker(ck.root), rel, GUN_COLUMNS if col == "GunName" else SKIN_COLUMNS):
            item_names.add(row[col])
    check_labels(ck, languages, item_names)
    for e in ck.errors:
        print(e)
    print("%d checks, %d failed" % (ck.checks, len(ck.errors)))
    return 1 if ck.errors else 0


if __name__ == "__main__":
    sys.exit(main())
