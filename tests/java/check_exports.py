"""Checks that a library exports exactly the native methods its Java classes declare.

For each LIBRARY:PACKAGE pair, the set of `Java_...` symbols the library defines must equal the exported
names of the native methods declared by the classes of PACKAGE (a renamed export or method fails here,
not on a phone).

Usage: check_exports.py JAVA CLASSES_DIR LIBRARY:PACKAGE [LIBRARY:PACKAGE ...]
"""

import subprocess
import sys


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True,
                         check=True).stdout
    return {fields[-1] for fields in (line.split() for line in out.splitlines())
            if fields and fields[-1].startswith("Java_")}


def declared(java, classes, package):
    out = subprocess.run([java, "-cp", classes, "rhymblast2.harness.NativeNames", classes, package],
                         capture_output=True, text=True, check=True).stdout
    return set(out.split())


def main():
    java, classes = sys.argv[1:3]
    passed = failed = 0
    for pair in sys.argv[3:]:
        library, package = pair.rsplit(":", 1)
        have, want = exported(library), declared(java, classes, package)
        if not want:
            print("FAILED: %s declares no native method" % package)
            failed += 1
            continue
        for name in sorted(want - have):
            print("FAILED: %s does not export %s" % (library, name))
        for name in sorted(have - want):
            print("FAILED: %s exports %s, which no class of %s declares" % (library, name, package))
        if have == want:
            passed += 1
            print("%s: the %d exports match %s" % (library, len(have), package))
        else:
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
