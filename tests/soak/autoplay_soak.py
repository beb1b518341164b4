"""The autoplay soak: the bot plays song after song in one host, from the song tab of a later launch,
with the downloadable songs served by the local content server (rb_content_server beside the host, so
that the host's resident memory is the game's alone), so it fetches them as it goes. The driver reads
the host's records (log, notifications, audio, Java calls) as it goes, as a test bench does. The host
must not crash or stop answering. Resident memory is taken as each song starts; the figures are its
growth from the start of the second song (after the first song) to the start of the last, its peak
growth from that start, and its growth from the first start after every song has been played once (so
every download has run) to the last. With --rss-growth-mb the peak growth after the first song, and the
growth after every song was played once, must stay below that bound. Exit status 0 when it held."""

import collections
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soaklib  # noqa: E402

COUNTER = "mUserStartGameNum"  # the game counts every song it starts


def main():
    def extra(parser):
        parser.add_argument("--rss-growth-mb", type=float, default=None,
                            help="fail when resident memory grows by this much after the first song "
                                 "(not under the sanitizers, whose allocator keeps freed memory)")
        parser.add_argument("--song-seconds", type=float, default=600,
                            help="longest a song may take, in game seconds, before the host counts as stuck")

    args = soaklib.arguments(__doc__, "songs", 100, extra)
    work = args.work or tempfile.mkdtemp(prefix="rb_autoplay_soak_")
    data = os.path.join(work, "data")
    stderr = os.path.join(work, "host.stderr")
    os.makedirs(work, exist_ok=True)
    failures = []
    started = time.monotonic()

    first = soaklib.Host(args.host, data, *soaklib.NO_SERVER)
    first.ok("store set mFirstGame bool false")
    first.quit()

    server = soaklib.ContentServer(args.host, args.root)
    host = soaklib.Host(args.host, data, *server.args(), seed=args.seed, stderr=stderr)
    samples = []  # (songs started, rss kB, distinct songs started so far) as each song starts
    played = collections.Counter()
    try:
        host.ok("until mSongLayer 10")
        base = host.ok("store get %s" % COUNTER)["value"] or 0
        host.ok("autoplay on")
        count = 0
        waited = 0.0
        while count < args.songs + 1:
            host.ok("frames 60", timeout=120)
            for record in ("log", "notifications", "audio", "java"):
                host.ok(record)
            waited += 1.0
            now = (host.ok("store get %s" % COUNTER)["value"] or 0) - base
            if now != count:
                count = now
                waited = 0.0
                played[host.ok("state")["music"]["file"].rsplit("/", 1)[-1]] += 1
                samples.append((count, host.rss_kb(), len(played)))
            elif waited > args.song_seconds:
                failures.append("no song started for %.0f game seconds after song %d: %s"
                                % (waited, count, host.ok("state")))
                break
    except (soaklib.HostDied, soaklib.Stuck, AssertionError) as e:
        failures.append("%s: %s (see %s)" % (type(e).__name__, e, stderr))
    finally:
        if host.proc.poll() is None:
            code = host.quit()
            if code != 0:
                failures.append("exit status %d after quit (see %s)" % (code, stderr))
        else:
            failures.append("the host ended by itself with status %d (see %s)" % (host.proc.returncode, stderr))
            host.close()
        server.stop()

    songs = samples[-1][0] - 1 if samples else 0  # the last one sampled has only started
    figures = {"songs": songs, "distinct music": len(played)}
    mb = lambda kb: round(kb / 1024.0, 2)  # noqa: E731
    bound = args.rss_growth_mb * 1024 if args.rss_growth_mb is not None else None
    if len(samples) >= 2:
        after_first = samples[1][1]
        peak = max(rss for _, rss, _ in samples[1:]) - after_first
        figures.update({"rss after the first song MB": mb(after_first),
                        "growth after the first song MB": mb(samples[-1][1] - after_first),
                        "peak growth MB": mb(peak)})
        if bound is not None and peak >= bound:
            failures.append("resident memory grew by %.2f MB after the first song (limit %.1f)"
                            % (peak / 1024.0, args.rss_growth_mb))
    if bound is not None and len(samples) < 3:
        failures.append("too few songs to measure growth after the first song")
    # The first start after the one that completed the set of songs played.
    every = len(soaklib.all_songs(args.root))
    warm = next((i + 1 for i, (_, _, seen) in enumerate(samples) if seen == every), len(samples))
    if warm < len(samples) - 1:
        steady = samples[-1][1] - samples[warm][1]
        figures.update({"songs to play every song once": warm, "growth after every song played MB": mb(steady)})
        if bound is not None and steady >= bound:
            failures.append("resident memory grew by %.2f MB after every song had been played once (limit %.1f)"
                            % (steady / 1024.0, args.rss_growth_mb))
    elif bound is not None:
        failures.append("too few songs to measure growth after every song had been played once")
    if songs < args.songs and not failures:
        failures.append("only %d songs were played" % songs)
    figures.update({"failures": len(failures), "seconds": round(time.monotonic() - started)})
    soaklib.report("autoplay soak", figures)
    return soaklib.conclude(failures, work, args.keep)


if __name__ == "__main__":
    sys.exit(main())
