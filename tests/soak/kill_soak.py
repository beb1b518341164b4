"""The kill soak: SIGKILL at random moments while the host plays, walks the menus and writes the store.
Every run of the host on one data folder sets values through `store set` among taps, drags, key
presses, background and foreground (which folds the store's log into its file), frames and the bot's
play, and is killed at a random moment, start-up included. After each kill the next start checks that
the store opens, holds every value whose set was answered (a set sent but not answered may or may not
have landed) and set nothing aside as damaged. Exit status 0 when every run held."""

import collections
import json
import os
import random
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soaklib  # noqa: E402

KEYS = ["soak.k%02d" % i for i in range(24)]
BUTTONS = ["AllSong", "Hot", "New", "Like", "Video", "Start", "Gold", "mShiTingtBtn", "mCloseBtn", "mSongBtn",
           "mShopBtn", "mSetBtn", "mDiamondDi", "mNextBtn", "mContinueBtn", "mHomeBtn"]
ALPHABET = "ab z\"\\é雪"


def random_value(rng):
    """A (type, driver word, value as the dump shows it) of a random type; exact in binary."""
    kind = rng.choice(["bool", "int", "float", "double", "string"])
    if kind == "bool":
        v = rng.random() < 0.5
        return kind, "true" if v else "false", v
    if kind == "int":
        v = rng.randint(-2**31, 2**31 - 1)
        return kind, str(v), v
    if kind in ("float", "double"):
        v = rng.randint(-4000, 4000) / 8.0
        return kind, repr(v), v
    v = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 40)))
    return kind, json.dumps(v, ensure_ascii=False), v


def same(a, b):
    return type(a) is type(b) and a == b


class Expectation:
    """What the store must hold: for each key, the values it may hold now."""

    def __init__(self):
        self.allowed = {}  # key -> list of values; absent key: never answered

    def answered(self, key, value):
        self.allowed[key] = [value]

    def unanswered(self, key, value):
        # Either what was there or the new value.
        self.allowed.setdefault(key, [None]).append(value)

    def check(self, values):
        wrong = []
        for key, allowed in self.allowed.items():
            got = values.get(key)
            if not any(same(got, a) if a is not None else got is None for a in allowed):
                wrong.append("%s=%r, expected one of %r" % (key, got, allowed))
        # What is there now is what the key holds from here on.
        for key in self.allowed:
            self.allowed[key] = [values.get(key)]
        return wrong


# What a run mostly does; each also writes the store now and then.
PHASES = {
    "play": [("set", 0.15), ("frames", 0.75), ("tap", 0.04), ("hooks", 0.03), ("key", 0.03)],
    "menus": [("set", 0.15), ("tap", 0.25), ("click", 0.25), ("drag", 0.1), ("frames", 0.15), ("hooks", 0.05),
              ("key", 0.05)],
    "writes": [("set", 0.85), ("frames", 0.1), ("hooks", 0.05)],
}


def pick(rng, weights):
    roll = rng.random()
    for name, weight in weights:
        roll -= weight
        if roll < 0:
            return name
    return weights[-1][0]


def one_run(args, rng, data, expect, run, counts, stderr):
    """One host run: check the store, act at random until the kill; returns the failures."""
    failures = []
    phase = rng.choice(sorted(PHASES))
    delay = rng.uniform(0.0, args.max_delay)
    host = soaklib.Host(args.host, data, *soaklib.NO_SERVER, seed=run + 1, stderr=stderr)
    killer = threading.Timer(delay, lambda: host.proc.kill() if host.proc.poll() is None else None)
    killer.start()
    pending = None
    doing = "start"
    try:
        dump = host.ok("store dump")
        failures += ["run %d: %s" % (run, w) for w in expect.check(dump["values"])]
        if phase == "play":
            host.send("autoplay on")
        while True:
            doing = pick(rng, PHASES[phase])
            if doing == "set":
                key = rng.choice(KEYS)
                kind, word, value = random_value(rng)
                pending = (key, value)
                answer = host.send("store set %s %s %s" % (key, kind, word))
                if not answer["ok"]:
                    failures.append("run %d: store set %s answered %s" % (run, key, answer))
                    expect.unanswered(key, value)
                else:
                    expect.answered(key, value)
                    counts["answered sets"] += 1
                pending = None
            elif doing == "frames":
                host.send("frames %d" % rng.randint(1, 120))
            elif doing == "tap":
                host.send("tap %d %d" % (rng.randint(0, 720), rng.randint(0, 1440)))
            elif doing == "click":
                host.send("click %s" % rng.choice(BUTTONS))
            elif doing == "drag":
                host.send("drag 360 %d 360 %d %d" % (rng.randint(200, 1200), rng.randint(200, 1200),
                                                      rng.randint(1, 8)))
            elif doing == "hooks":
                # The background hook folds the store's log into its file.
                host.send("background")
                host.send("frames %d" % rng.randint(1, 10))
                host.send("foreground")
            else:
                host.send("key back")
    except soaklib.HostDied:
        if pending:
            expect.unanswered(*pending)
    except soaklib.Stuck as stuck:
        failures.append("run %d: %s" % (run, stuck))
        if pending:
            expect.unanswered(*pending)
    finally:
        killer.cancel()
        code = host.kill()
    if code == -9:
        counts["kills"] += 1
        counts["in " + phase] += 1
        counts["during " + doing] += 1
    elif code == 0:
        counts["self-exits"] += 1  # the game ended itself (a back key on the home screen)
    else:
        failures.append("run %d: exit status %d (see %s)" % (run, code, stderr))
    if soaklib.corrupt_files(data):
        failures.append("run %d: the store was set aside as damaged: %s" % (run, soaklib.corrupt_files(data)))
        for f in soaklib.corrupt_files(data):
            os.remove(f)
    return failures


def main():
    args = soaklib.arguments(__doc__, "kills", 1000,
                             lambda p: p.add_argument("--max-delay", type=float, default=3.0,
                                                      help="latest moment of a kill, in seconds after the start"))
    rng = random.Random(args.seed)
    work = args.work or tempfile.mkdtemp(prefix="rb_kill_soak_")
    data = os.path.join(work, "data")
    stderr = os.path.join(work, "host.stderr")
    os.makedirs(work, exist_ok=True)
    expect = Expectation()
    counts = collections.Counter()
    failures = []
    started = time.monotonic()
    run = 0
    while counts["kills"] < args.kills and len(failures) < 20:
        if os.path.exists(stderr):
            os.remove(stderr)
        failures += one_run(args, rng, data, expect, run, counts, stderr)
        run += 1
    # The last check, on a clean start and exit.
    final = soaklib.Host(args.host, data, *soaklib.NO_SERVER, stderr=stderr)
    failures += ["final: %s" % w for w in expect.check(final.ok("store dump")["values"])]
    if final.quit() != 0:
        failures.append("final: the clean start did not exit 0")
    soaklib.report("kill soak", {"runs": run, **dict(sorted(counts.items())), "failures": len(failures),
                                 "seconds": round(time.monotonic() - started)})
    return soaklib.conclude(failures, work, args.keep)


if __name__ == "__main__":
    sys.exit(main())
