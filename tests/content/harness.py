"""A minimal runner for the content checks: each test is a function that returns a list of problems.

Run a test file as `python3 tests/content/test_x.py <project root>`; it prints one line per failed
test (with its problems) and a final "N passed, M failed" line, and exits 0 only when all pass.
"""

import os
import sys
import traceback

MAX_PROBLEMS_SHOWN = 25


def project_root():
    if len(sys.argv) > 1:
        return os.path.abspath(sys.argv[1])
    return os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def import_generator_package(root):
    """Makes tools/content/rbgen importable (its catalog module needs only the standard library)."""
    path = os.path.join(root, "tools", "content")
    if path not in sys.path:
        sys.path.insert(0, path)


def run(tests):
    passed = failed = 0
    for test in tests:
        name = test.__name__
        try:
            problems = test() or []
        except Exception:  # a crashing check is a failed check
            problems = ["raised:\n" + traceback.format_exc()]
        if problems:
            failed += 1
            print("FAIL %s (%d problem%s)" % (name, len(problems), "" if len(problems) == 1 else "s"))
            for p in problems[:MAX_PROBLEMS_SHOWN]:
                print("    " + str(p))
            if len(problems) > MAX_PROBLEMS_SHOWN:
                print("    ... and %d more" % (len(problems) - MAX_PROBLEMS_SHOWN))
        else:
            passed += 1
            print("ok   %s" % name)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(0 if failed == 0 else 1)


# -- files of the pack ----------------------------------------------------------------------------

TAG = b"dataencrypto"


def scramble_key(root):
    """The generator's RESOURCE_SCRAMBLE_KEY, read from its source (one constant, one place)."""
    import re

    with open(os.path.join(root, "tools", "content", "rbgen", "build.py"), encoding="utf-8") as f:
        m = re.search(r"^RESOURCE_SCRAMBLE_KEY\s*=\s*(\d+)", f.read(), re.M)
    return int(m.group(1))


def unscramble(data, key):
    """The game's decode rule: a file ending in the tag is every byte XOR the key's low byte."""
    if len(data) >= len(TAG) and data.endswith(TAG):
        k = key & 0xFF
        return bytes(b ^ k for b in data[: -len(TAG)])
    return data


def image_size(data):
    """(width, height) of a PNG or baseline/progressive JPEG, or None."""
    import struct

    if data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR":
        return struct.unpack(">II", data[16:24])
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 4 <= len(data):
            if data[i] != 0xFF:
                return None
            marker = data[i + 1]
            if marker in (0xD8, 0x01) or 0xD0 <= marker <= 0xD7:
                i += 2
                continue
            seg = struct.unpack(">H", data[i + 2 : i + 4])[0]
            if marker in (0xC0, 0xC1, 0xC2):
                h, w = struct.unpack(">HH", data[i + 5 : i + 9])
                return w, h
            i += 2 + seg
    return None


def read(root, rel):
    with open(os.path.join(root, rel), "rb") as f:
        return f.read()
