"""The damage soak: random byte damages of a filled store. A store is filled once (a few hundred values
of every type, long strings among them, and the game's own), in two shapes: complete in its file after a
clean exit, and with its last writes only in the write-ahead log after a kill. Each round copies one of
them to a fresh data folder and damages the file or its log: the first rounds of every run damage the
header fields one by one, the rest change 1 to 8 random bytes. Then the game starts; it must reach its
home screen, answer every command, and store a value set in that run (the set is answered ok, not kept
in memory only); after a clean exit the next start must find that value and set nothing more aside.
Exit status 0 when every round held."""

import collections
import json
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soaklib  # noqa: E402

FILL_KEYS = 300


def fill(args, rng, folder, killed):
    """A data folder with a filled store; with `killed` the last sets live only in the log."""
    host = soaklib.Host(args.host, folder, *soaklib.NO_SERVER)
    host.ok("until mHomeLayer 10")
    host.ok("frames 120")
    for i in range(FILL_KEYS):
        kind = rng.choice(["bool", "int", "float", "double", "string"])
        word = {"bool": "true", "int": str(rng.randint(-2**31, 2**31 - 1)), "float": "0.25",
                "double": repr(rng.random()),
                "string": json.dumps("x" * rng.choice([0, 10, 300, 3000]))}[kind]
        host.ok("store set soak.fill%03d %s %s" % (i, kind, word))
        if killed and i == FILL_KEYS // 2:
            host.ok("background")  # the first half folded into the file
            host.ok("foreground")
    if killed:
        host.kill()
    elif host.quit() != 0:
        raise RuntimeError("the filling run did not exit 0")


# The header fields that every open reads, damaged on purpose in the first rounds of every run: each
# has made a store that opens read-only or not at all. Offset -> new byte, in the clean file.
HEADER_DAMAGES = [
    ("magic string", {0: ord("X")}),
    ("page size", {16: 0x03, 17: 0x00}),
    ("write version", {18: 3}),
    ("read version", {19: 3}),
    ("reserved bytes", {20: 64}),
    ("schema format", {47: 9}),
    ("text encoding", {59: 7}),
]


def damage_header(folder, changes):
    with open(os.path.join(folder, "settings.db"), "r+b") as f:
        for offset, byte in changes.items():
            f.seek(offset)
            f.write(bytes([byte]))
    return "settings.db"


def damage(rng, folder):
    """Changes 1 to 8 random bytes of the store file or of its log; returns what was hit."""
    files = [f for f in ("settings.db", "settings.db-wal")
             if os.path.exists(os.path.join(folder, f)) and os.path.getsize(os.path.join(folder, f)) > 0]
    name = rng.choice(files)
    path = os.path.join(folder, name)
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        for _ in range(rng.randint(1, 8)):
            # Now and then the header, which every open reads first.
            offset = rng.randrange(min(size, 100)) if rng.random() < 0.2 else rng.randrange(size)
            f.seek(offset)
            old = f.read(1)[0]
            f.seek(offset)
            f.write(bytes([old ^ rng.randint(1, 255)]))
    return name


def one_round(args, rng, templates, work, n, counts, header_kept, stderr):
    failures = []
    fixed = HEADER_DAMAGES[n] if n < len(HEADER_DAMAGES) else None
    shape = "clean" if fixed else rng.choice(sorted(templates))
    data = os.path.join(work, "round")
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(templates[shape], data)
    if fixed:
        hit = damage_header(data, fixed[1])
        counts["header fields"] += 1
    else:
        hit = damage(rng, data)
        counts["damaged " + hit] += 1
    marker = rng.randint(1, 2**31 - 1)
    where = "round %d (%s, %s)" % (n, shape, fixed[0] if fixed else hit)
    try:
        host = soaklib.Host(args.host, data, *soaklib.NO_SERVER, seed=n + 1, stderr=stderr)
        try:
            answer = host.send("store set soak.marker int %d" % marker)
            if not answer["ok"]:
                failures.append("%s: the set was not stored: %s" % (where, answer))
            # A later launch opens the song tab; a store that lost the first
            # game's mark opens the play screen as a first launch does.
            home = host.send("until mSongLayer 5")
            if not home["ok"]:
                home = host.send("until mHomeLayer 5")
            if not home["ok"]:
                failures.append("%s: no home screen: %s" % (where, host.send("state")))
            host.ok("frames 60")
            kept = sum(1 for k in host.ok("store dump")["values"] if k.startswith("soak.fill"))
            counts["rows kept"] += kept
            if fixed:
                header_kept.append("%s %d" % (fixed[0], kept))
        finally:
            code = host.quit()
        if code != 0:
            failures.append("%s: exit status %d after quit (see %s)" % (where, code, stderr))
        aside = soaklib.corrupt_files(data)
        counts["set aside"] += 1 if aside else 0
        host = soaklib.Host(args.host, data, *soaklib.NO_SERVER, seed=n + 2, stderr=stderr)
        try:
            got = host.ok("store get soak.marker")
            if got.get("value") != marker:
                failures.append("%s: the value set in the damaged run is gone at the next start: %s" % (where, got))
        finally:
            code = host.quit()
        if code != 0:
            failures.append("%s: exit status %d at the next start (see %s)" % (where, code, stderr))
        if soaklib.corrupt_files(data) != aside:
            failures.append("%s: the fresh store was set aside again at the next start" % where)
    except (soaklib.HostDied, soaklib.Stuck) as e:
        failures.append("%s: %s: %s (see %s)" % (where, type(e).__name__, e, stderr))
    if failures:
        keep = os.path.join(work, "failed-%d" % n)
        shutil.rmtree(keep, ignore_errors=True)
        shutil.copytree(data, keep)
    return failures


def main():
    args = soaklib.arguments(__doc__, "damages", 1000)
    rng = random.Random(args.seed)
    work = args.work or tempfile.mkdtemp(prefix="rb_damage_soak_")
    os.makedirs(work, exist_ok=True)
    stderr = os.path.join(work, "host.stderr")
    templates = {}
    for shape in ("clean", "killed"):
        folder = os.path.join(work, "template-" + shape)
        shutil.rmtree(folder, ignore_errors=True)
        fill(args, rng, folder, shape == "killed")
        os.remove(os.path.join(folder, "rhymblast2.lock"))
        templates[shape] = folder
    counts = collections.Counter()
    header_kept = []  # rows kept after each header damage
    failures = []
    started = time.monotonic()
    n = 0
    failed_rounds = 0
    while n < args.damages:
        if os.path.exists(stderr):
            os.remove(stderr)
        found = one_round(args, rng, templates, work, n, counts, header_kept, stderr)
        failures += found
        failed_rounds += 1 if found else 0
        n += 1
    kept = counts.pop("rows kept")
    soaklib.report("damage soak", {"rounds": n, **dict(sorted(counts.items())),
                                   "filled rows kept": "%.1f%%" % (100.0 * kept / max(1, n * FILL_KEYS)),
                                   "failed rounds": failed_rounds, "seconds": round(time.monotonic() - started)})
    print("  filled rows kept after header damages (of %d): %s" % (FILL_KEYS, ", ".join(header_kept)))
    return soaklib.conclude(failures, work, args.keep, shown=40)


if __name__ == "__main__":
    sys.exit(main())
