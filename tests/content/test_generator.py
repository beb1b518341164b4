"""The content generator reproduces the committed pack byte for byte.

The generator is run into a temporary directory and every file it makes (pictures, fonts, effects,
sounds, songs, charts, server files) is compared with the committed one; generator-owned files in
Resources/ and content/ that it no longer makes are reported as stale.
"""

import hashlib
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ROOT = harness.project_root()
GENERATOR = os.path.join(ROOT, "tools", "content", "generate.py")
FOREIGN_TABLES = {
    "song_list.csv",
    "song_list_chicken.csv",
    "gun.csv",
    "gun_chicken.csv",
    "skin.csv",
    "rec_list.csv",
}


def is_foreign(rel):
    parts = rel.split("/")
    if parts[0] != "Resources":
        return False
    if len(parts) == 3 and parts[1] == "data" and (parts[2] in FOREIGN_TABLES or parts[2].endswith(".json")):
        return True
    return len(parts) == 4 and parts[1] == "language" and parts[3] == "strMap.xml"


def tree(base):
    out = {}
    for top in ("Resources", "content"):
        for dirpath, _, files in os.walk(os.path.join(base, top)):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), base).replace(os.sep, "/")
                if not is_foreign(rel):
                    with open(os.path.join(dirpath, f), "rb") as fh:
                        out[rel] = hashlib.sha256(fh.read()).hexdigest()
    return out


def test_generator_reproduces_the_committed_pack():
    with tempfile.TemporaryDirectory(prefix="rb-content-") as tmp:
        t0 = time.time()
        # Debian's interpreter has Pillow and numpy; the generator re-runs itself under it if needed.
        run = subprocess.run(
            [sys.executable, GENERATOR, "--root", ROOT, "--out", tmp, "--quiet"],
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        print("    generator ran in %.1f s" % (time.time() - t0))
        if run.returncode != 0:
            return ["generate.py failed:\n" + run.stdout]
        made = tree(tmp)
    committed = tree(ROOT)
    problems = []
    for rel in sorted(made):
        if rel not in committed:
            problems.append("%s is made but not committed" % rel)
        elif made[rel] != committed[rel]:
            problems.append("%s differs from what the generator makes" % rel)
    problems += [
        "%s is committed but the generator no longer makes it" % rel
        for rel in sorted(set(committed) - set(made))
    ]
    return problems


if __name__ == "__main__":
    harness.run([test_generator_reproduces_the_committed_pack])
