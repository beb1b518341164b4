"""The host driven as the integration tests drive it: one headless process reading driver commands
from its standard input, one JSON answer a line (docs/driver.md)."""

import json
import os
import signal
import subprocess

ENV = {**os.environ, "TZ": "UTC"}


class Session:
    """One host process driven line by line: `args` are its options (`--script -` is added);
    `stderr`, `cwd` and `env` (default: ENV) as for subprocess.Popen."""

    def __init__(self, host, args, stderr=None, cwd=None, env=None):
        self.proc = subprocess.Popen([host, *args, "--script", "-"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=stderr, text=True,
                                     env=ENV if env is None else env, cwd=cwd)

    def send(self, line):
        """The answer to one command, whether it succeeded or not."""
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline()
        if not answer:
            raise RuntimeError("the host ended at: " + line)
        return json.loads(answer)

    def ok(self, line):
        """The answer to a command that must succeed."""
        answer = self.send(line)
        if not answer["ok"]:
            raise AssertionError("%s -> %s" % (line, answer))
        return answer

    def close(self):
        """Quits the host (if it still runs) and returns its exit status."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        code = self.proc.wait(timeout=60)
        self._close_streams()
        return code

    def kill(self):
        """Ends the host with SIGKILL, as a phone ends an app."""
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=30)
        self._close_streams()

    def _close_streams(self):
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            if stream and not stream.closed:
                stream.close()
