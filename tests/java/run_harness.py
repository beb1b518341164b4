"""Runs the Java harness: a real JVM loads librhymblast2.so as the app does and plays the app's Java side.

When the module is built with AddressSanitizer, its runtime has to be the first library of the process,
so it is preloaded into the JVM (with the other sanitizer runtimes the module links), and AddressSanitizer
is told to leave the JVM's own signal handling and its never-freed memory alone.

Usage: run_harness.py JAVA APP_CLASSES LAUNCHER_CLASSES LIB_DIR RESOURCES_DIR
"""

import os
import re
import subprocess
import sys
import tempfile

# The order they must be preloaded in: AddressSanitizer's first.
SANITIZER_RUNTIMES = [r"libasan\.so", r"libclang_rt\.asan[-\w]*\.so", r"libubsan\.so",
                      r"libclang_rt\.ubsan[-\w]*\.so"]


def sanitizer_runtimes(library):
    """The sanitizer runtimes the library links, as full paths, AddressSanitizer's first."""
    out = subprocess.run(["ldd", library], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\S+)\s+=>\s+(\S+)", line)
        if not m:
            continue
        for rank, pattern in enumerate(SANITIZER_RUNTIMES):
            if re.match(pattern, m.group(1)):
                found[rank] = m.group(2)
    return [found[rank] for rank in sorted(found)]


def with_options(current, forced):
    """A sanitizer option string with the forced options replacing any of the same name."""
    kept = [o for o in (current or "").split(":") if o and o.split("=")[0] not in forced]
    return ":".join(kept + ["%s=%s" % kv for kv in forced.items()])


def main():
    java, app_classes, launcher_classes, lib_dir, resources = sys.argv[1:6]
    module = os.path.join(lib_dir, "librhymblast2.so")
    env = dict(os.environ, TZ="UTC")
    preload = sanitizer_runtimes(module)
    if preload:
        env["LD_PRELOAD"] = " ".join(preload + [p for p in env.get("LD_PRELOAD", "").split() if p])
        # The JVM catches SIGSEGV on purpose (null checks, safepoints) and keeps its heap for life.
        env["ASAN_OPTIONS"] = with_options(env.get("ASAN_OPTIONS"), {
            "handle_segv": "0", "allow_user_segv_handler": "1", "detect_leaks": "0",
            "abort_on_error": "1"})
    with tempfile.TemporaryDirectory(prefix="rb_java_") as data:
        cmd = [java, "-Xmx256m", "-XX:+UseSerialGC", "-Xcheck:jni",
               "-Djava.library.path=" + lib_dir, "-cp", launcher_classes,
               "rhymblast2.launcher.Launcher", app_classes, "rhymblast2.harness.HarnessMain",
               resources, os.path.join(data, "data")]
        proc = subprocess.run(cmd, env=env, timeout=600, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, errors="replace")
    sys.stdout.write(proc.stdout)
    # -Xcheck:jni reports a misuse of JNI (a call with an exception pending, a leaked local reference
    # table) as a warning and carries on; here it fails the run.
    misuse = [line for line in proc.stdout.splitlines() if "in native method" in line]
    if misuse:
        print("FAILED: the JVM's JNI checks reported %d misuse(s)" % len(misuse))
        return 1
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
