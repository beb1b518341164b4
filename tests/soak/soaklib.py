"""What the soak scripts share: a host driven line by line through the driver protocol, with a deadline
on every answer, the content server as a child process, and the checks of the data folder."""

import argparse
import csv
import filecmp
import glob
import json
import os
import select
import shutil
import signal
import subprocess
import time
import urllib.request

CLOCK = "2026-12-22T10:00:00"
KEY = "qwertyuiopasdfghjklzxcvbnmqwerty"  # a test key for the local content server only
NO_SERVER = ["--content-url", "http://127.0.0.1:1/", "--time-url", "http://127.0.0.1:1/time"]


def arguments(doc, size_name, size_default, extra=None):
    """The command line of a soak script: HOST ROOT, the size, a seed and a scratch folder."""
    parser = argparse.ArgumentParser(description=doc)
    parser.add_argument("host", help="the built rhymblast2")
    parser.add_argument("root", help="the repository root")
    parser.add_argument("--" + size_name, type=int, default=size_default, help="how many (the size of the run)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random choices")
    parser.add_argument("--work", default=None, help="scratch folder (default: a new temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    if extra:
        extra(parser)
    args = parser.parse_args()
    args.host = os.path.abspath(args.host)
    args.root = os.path.abspath(args.root)
    return args


def host_env():
    return {**os.environ, "TZ": "UTC", "RHYMBLAST2_CDN_KEY": KEY}


class HostDied(Exception):
    pass


class Stuck(Exception):
    pass


class Host:
    """One host process on the data folder `data`, driven through its script on standard input."""

    def __init__(self, host, data, *extra, seed=1, stderr=None):
        self.log = open(stderr, "ab") if stderr else subprocess.DEVNULL
        self.proc = subprocess.Popen([host, "--headless", "--seed", str(seed), "--clock", CLOCK,
                                      "--frame", "360x720", "--data", data, "--script", "-", *extra],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                     env=host_env(), bufsize=0)
        self.buffer = b""

    @property
    def pid(self):
        return self.proc.pid

    def send(self, line, timeout=60.0):
        """The answer to one command; HostDied when the process is gone, Stuck past the deadline."""
        try:
            self.proc.stdin.write((line + "\n").encode())
        except (BrokenPipeError, OSError):
            raise HostDied(line)
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Stuck("no answer to %r in %.0f s" % (line, timeout))
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise HostDied(line)
            self.buffer += chunk
        answer, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(answer)

    def ok(self, line, timeout=60.0):
        answer = self.send(line, timeout)
        if not answer["ok"]:
            raise AssertionError("%s -> %s" % (line, answer))
        return answer

    def rss_kb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for row in f:
                if row.startswith("VmRSS:"):
                    return int(row.split()[1])
        return 0

    def quit(self, timeout=60.0):
        """Exit status after `quit`; Stuck when it does not end in time."""
        try:
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Stuck("no exit within %.0f s of quit" % timeout)
        self.close()
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        code = self.proc.wait(timeout=30)
        self.close()
        return code

    def close(self):
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass
        if self.log is not subprocess.DEVNULL:
            self.log.close()
            self.log = subprocess.DEVNULL


def nodes(tree):
    yield tree
    for child in tree.get("children", []):
        yield from nodes(child)


def corrupt_files(data):
    return sorted(glob.glob(os.path.join(data, "settings.db.corrupt*")))


def leftovers(data):
    """Temporary download files below the download folders."""
    found = []
    for folder in ("mp3", "song"):
        for dirpath, _, files in os.walk(os.path.join(data, folder)):
            found += [os.path.join(dirpath, f) for f in files if ".tmp" in f]
    return sorted(found)


def all_songs(root):
    """Every song id of the served list."""
    with open(os.path.join(root, "content", "english", "song_list.csv"), newline="") as f:
        return [int(r["SongId"]) for r in csv.DictReader(f)]


def downloadable_songs(root):
    """Song id -> (music id, chart id or None when the chart ships in the package), from the served list."""
    songs = {}
    with open(os.path.join(root, "content", "english", "song_list.csv"), newline="") as f:
        for r in csv.DictReader(f):
            if r["SongIsDownload"] == "1":
                chart = int(r["SongCsvId"]) if r["SongUpdate"] == "0" else None
                songs[int(r["SongId"])] = (int(r["SongMp3Id"]), chart)
    return songs


def song_files(root, data, song):
    """(served file, downloaded file) pairs of one downloadable song."""
    music, chart = downloadable_songs(root)[song]
    pairs = [(os.path.join(root, "content", "gequ", "%d.mp3" % music), os.path.join(data, "mp3", "%d.mp3" % music))]
    if chart is not None:
        pairs.append((os.path.join(root, "content", "gequ", "%d.csv" % chart),
                      os.path.join(data, "song", "%d.csv" % chart)))
    return pairs


def partial_files(root, data):
    """Downloaded files under a final name that differ from what is served."""
    bad = []
    for song in downloadable_songs(root):
        for served, local in song_files(root, data, song):
            if os.path.exists(local) and not filecmp.cmp(served, local, shallow=False):
                bad.append(local)
    return bad


def _die_with_parent():
    """In the child before exec: SIGTERM when the soak that started it ends, however it ends."""
    try:
        import ctypes
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class ContentServer:
    """rb_content_server (beside the host) on content/, with the admin paths, on a fixed or free port."""

    def __init__(self, host, root, port=0, page_key=""):
        self.exe = os.path.join(os.path.dirname(host), "rb_content_server")
        self.root = root
        self.port = port
        self.page_key = page_key
        self.proc = None
        self.start()

    def start(self):
        self.proc = subprocess.Popen([self.exe, "--root", os.path.join(self.root, "content"),
                                      "--port", str(self.port), "--prefix", "/rb2/", "--clock", CLOCK,
                                      "--page-key", self.page_key, "--admin"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=host_env(),
                                     preexec_fn=_die_with_parent)
        line = self.proc.stdout.readline().strip()
        if not line.startswith("listening on "):
            raise RuntimeError("content server: %r" % line)
        self.base = line.split()[-1]
        self.origin = self.base[: self.base.index("/rb2/")]
        self.port = int(self.origin.rsplit(":", 1)[1])

    def args(self):
        return ["--content-url", self.base, "--time-url", self.origin + "/time"]

    def admin(self, path, body=b""):
        request = urllib.request.Request(self.origin + "/_admin/" + path, data=body, method="POST")
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.read()

    def fault(self, path, opts):
        self.admin("fault", ("%s:%s" % (path, opts)).encode())

    def requests(self):
        with urllib.request.urlopen(self.origin + "/_admin/requests", timeout=10) as answer:
            return json.loads(answer.read())

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=30)
        if self.proc:
            self.proc.stdout.close()
        self.proc = None


def conclude(failures, work, keep, shown=None):
    """The end of a soak: prints its failures (the first `shown` of them, if given), removes its
    scratch folder unless asked to keep it or something failed, and returns the exit status."""
    listed = failures if shown is None else failures[:shown]
    for f in listed:
        print("  " + f)
    if len(failures) > len(listed):
        print("  ... %d more" % (len(failures) - len(listed)))
    if not keep and not failures:
        shutil.rmtree(work, ignore_errors=True)
    elif failures:
        print("  scratch folder kept: %s" % work)
    return 1 if failures else 0


def report(name, figures):
    """The one line a soak prints at its end: its name and its figures."""
    print("%s: %s" % (name, ", ".join("%s=%s" % kv for kv in figures.items())), flush=True)
