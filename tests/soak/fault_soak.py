"""The fault soak: song downloads from the local content server (rb_content_server beside the host) with
a random fault each: the server down (connection refused), 404, 500, a refused signature (403 to the
device-time and the web-time request alike), a body cut short, a stall shorter than the download
screen's patience or longer than it (held headers or a held body), or no fault. Each download is a tap
on a song's start or video button on the song tab, as a player would; it ends in the song starting or
in the download screen's close button, which is pressed, and the next download follows in the same run.
A run ends with `quit` (which must exit promptly even with a transfer stalled) or, now and then, a kill
in the middle of a download. The checks: after every download no file under a final name differs from
the served file; after every start no temporary download file is left; every command answers in time
and every download screen either starts its song or offers to close. Exit status 0 when all held."""

import collections
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soaklib  # noqa: E402

# Fault -> the rb_content_server fault options for a song file ("" = none; None = the server is down).
FAULTS = {
    "none": "",
    "refused": None,
    "404": "fail=%(n)d,status=404",
    "500": "fail=%(n)d,status=500",
    "bad signature": "fail=2,status=403",
    "cut": "cut=%(bytes)d,times=%(n)d",
    "short stall": "stall=2,times=1",
    "long stall": "stall=%(long)d,times=1",
    "held headers": "stallhead=%(long)d,times=1",
}
PATIENCE = 15  # seconds before the download screen offers to close a slow download
TABS = ["AllSong", "Hot", "New"]


def visible_buttons(host):
    """(name, song, x, y) of the start and video buttons a player sees on the song tab."""
    tree = host.ok("dump mSongLayer")["node"]
    table = next(n for n in soaklib.nodes(tree) if n["name"] == "mTableView")
    bottom, top = table["world"][1], table["world"][1] + table["size"][1]
    found = []

    def walk(node, visible, on_card):
        visible = visible and node["visible"] and node["opacity"] > 0
        on_card = on_card or node["name"] == "mTopSongs"
        if node["name"] in ("Start", "Video") and visible and (on_card or bottom < node["world"][1] < top):
            found.append((node["name"], node["tag"], node["world"][0], node["world"][1]))
        for child in node.get("children", []):
            walk(child, visible, on_card)

    walk(tree, True, False)
    return found


def find_button(host, rng, wanted):
    """A button of one of the wanted songs, looking through the tabs and down the list."""
    for step in range(len(TABS) + 6):
        if step < len(TABS):
            host.ok("click %s" % TABS[step])
            host.ok("frames 30")
        else:
            host.ok("drag 360 %d 360 %d 10" % ((200, 650) if step % 2 else (650, 200)))
            host.ok("frames 40")
        buttons = [b for b in visible_buttons(host) if b[1] in wanted]
        if buttons:
            return rng.choice(buttons)
    return None


def shown(host, name):
    answer = host.send("find %s" % name)
    return answer["ok"] and answer["node"]["visible"]


def main():
    def extra(parser):
        parser.add_argument("--long-stall", type=int, default=PATIENCE + 3,
                            help="seconds a long stall holds the answer (beyond the download screen's patience)")
        parser.add_argument("--kill-share", type=float, default=0.1, help="share of downloads cut by a kill")

    args = soaklib.arguments(__doc__, "downloads", 1000, extra)
    rng = random.Random(args.seed)
    work = args.work or tempfile.mkdtemp(prefix="rb_fault_soak_")
    data = os.path.join(work, "data")
    stderr = os.path.join(work, "host.stderr")
    os.makedirs(work, exist_ok=True)
    songs = soaklib.downloadable_songs(args.root)
    counts = collections.Counter()
    failures = []
    started = time.monotonic()

    # A first launch that has already happened: a start opens the song tab.
    first = soaklib.Host(args.host, data, *soaklib.NO_SERVER)
    first.ok("store set mFirstGame bool false")
    first.quit()

    server = soaklib.ContentServer(args.host, args.root)
    downloads = 0
    run = 0
    try:
        while downloads < args.downloads and len(failures) < 20:
            run += 1
            where = "run %d" % run
            if server.proc is None:
                server.start()
            # Songs fetched before are fetched again.
            for song in songs:
                for _, local in soaklib.song_files(args.root, data, song):
                    if os.path.exists(local):
                        os.remove(local)
            host = soaklib.Host(args.host, data, *server.args(), seed=run, stderr=stderr)
            ended = False
            try:
                host.ok("until mSongLayer 10")
                host.ok("frames 40")
                if soaklib.leftovers(data):
                    failures.append("%s: temporary files after the start: %s" % (where, soaklib.leftovers(data)))
                    for f in soaklib.leftovers(data):
                        os.remove(f)
                while not ended and downloads < args.downloads:
                    missing = {s for s in songs
                               if not all(os.path.exists(l) for _, l in soaklib.song_files(args.root, data, s))}
                    button = find_button(host, rng, missing)
                    if button is None:
                        break
                    name, song, x, y = button
                    kill = rng.random() < args.kill_share
                    # A kill comes while the music is held, so a transfer is cut.
                    fault = "long stall" if kill else rng.choice(sorted(FAULTS))
                    where = "run %d, download %d (song %d, %s)" % (run, downloads, song, fault)
                    if server.proc is None:
                        server.start()
                    server.admin("clear-faults")
                    if FAULTS[fault] is None:
                        server.stop()
                    elif FAULTS[fault]:
                        opts = FAULTS[fault] % {"n": rng.randint(1, 3), "bytes": rng.randint(0, 400000),
                                                "long": args.long_stall}
                        files = [os.path.relpath(s, os.path.join(args.root, "content"))
                                 for s, _ in soaklib.song_files(args.root, data, song)]
                        for path in files[:1] if kill else rng.sample(files, rng.randint(1, len(files))):
                            server.fault(path, opts)
                    downloads += 1
                    counts["kill" if kill else fault] += 1
                    host.ok("tap %s %s" % (x, y))
                    opened = host.send("until mDownLoadLayer 5")
                    if not opened["ok"]:
                        counts["no download screen"] += 1  # the song's files came in a background download
                        continue
                    if kill:
                        host.ok("frames %d" % rng.randint(1, 120))
                        counts["killed mid-file" if soaklib.leftovers(data) else "killed before a file"] += 1
                        host.kill()
                        ended = True
                        break
                    outcome = None
                    deadline = 2 * args.long_stall + 30  # game seconds, paced to wall time while a transfer runs
                    for _ in range(deadline * 6):
                        if host.ok("count mDownLoadLayer")["count"] == 0:
                            outcome = "started" if host.ok("count mHomeLayer")["count"] else "gone"
                            break
                        if shown(host, "mCloseBtn"):
                            outcome = "closed"
                            break
                        host.ok("frames 10")
                    bad = soaklib.partial_files(args.root, data)
                    if bad:
                        failures.append("%s: files under a final name differ from the served ones: %s" % (where, bad))
                    if outcome is None:
                        failures.append("%s: stuck: the download screen neither started the song nor offered "
                                        "to close in %d s" % (where, deadline))
                        ended = True
                        break
                    counts[outcome] += 1
                    if fault in ("none", "short stall") and outcome != "started":
                        failures.append("%s: a download that should come did not (%s)" % (where, outcome))
                    if outcome == "closed":
                        host.ok("click mCloseBtn")
                        host.ok("frames 5")
                        if host.ok("count mDownLoadLayer")["count"] != 0:
                            failures.append("%s: the close button did not close the download screen" % where)
                    else:
                        # The song plays; the run ends here.
                        host.ok("frames %d" % rng.randint(1, 120))
                        ended = True
            except (soaklib.HostDied, soaklib.Stuck, AssertionError) as e:
                failures.append("%s: %s: %s (see %s)" % (where, type(e).__name__, e, stderr))
            finally:
                if host.proc.poll() is None:
                    try:
                        code = host.quit(timeout=30)
                        if code != 0:
                            failures.append("%s: exit status %d after quit" % (where, code))
                    except soaklib.Stuck as e:
                        failures.append("%s: %s (a stalled transfer held the exit?)" % (where, e))
                else:
                    host.close()
            bad = soaklib.partial_files(args.root, data)
            if bad:
                failures.append("%s: after the run, files under a final name differ: %s" % (where, bad))
    finally:
        server.stop()

    # The last start sweeps what the last run left.
    last = soaklib.Host(args.host, data, *soaklib.NO_SERVER, stderr=stderr)
    try:
        last.ok("until mSongLayer 10")
        last.ok("frames 40")
    finally:
        last.quit()
    if soaklib.leftovers(data):
        failures.append("final start: temporary files left: %s" % soaklib.leftovers(data))
    soaklib.report("fault soak", {"downloads": downloads, "runs": run, **dict(sorted(counts.items())),
                                  "failures": len(failures), "seconds": round(time.monotonic() - started)})
    return soaklib.conclude(failures, work, args.keep)


if __name__ == "__main__":
    sys.exit(main())
