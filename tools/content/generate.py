#!/usr/bin/python3
"""Generates the game's content pack: every picture, font, effect, sound, song and chart under
Resources/, and the files of the content server under content/.

    tools/content/generate.py                 # regenerate in place (project root = two levels up)
    tools/content/generate.py --out DIR       # write the pack below DIR instead (DIR/Resources, DIR/content)
    tools/content/generate.py --list          # print every output path and what makes it

Input: tools/content/manifest.json, the catalog tables Resources/data/{song_list,song_list_chicken,
gun,gun_chicken,skin}.csv and the language tables (for the labels' fallback font). The same inputs always
give the same bytes.
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEBIAN_PYTHON = "/usr/bin/python3"


def _ensure_imaging():
    """Pillow, numpy and fontTools come from Debian (python3-pil, python3-numpy, python3-fonttools);
    another python3 found first on PATH (pyenv, a virtualenv) may not have them, so re-run under
    Debian's interpreter."""
    try:
        import fontTools  # noqa: F401
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON) and os.path.exists(
            DEBIAN_PYTHON
        ):
            os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)
        sys.exit("generate.py: needs python3-pil, python3-numpy and python3-fonttools (run scripts/setup)")


_ensure_imaging()
sys.path.insert(0, HERE)

from rbgen import build  # noqa: E402

SIZE_LIMIT = 40 * 1024 * 1024


def make_all(pack, jobs):
    """Runs every job; returns {output path: bytes}."""
    order = sorted(pack.jobs, key=lambda j: (not j.heavy, j.func))
    results = {}
    if jobs <= 1:
        for job in order:
            results.update(build.run_job(job))
    else:
        import multiprocessing

        ctx = multiprocessing.get_context("fork")
        with ctx.Pool(jobs) as pool:
            for out in pool.imap_unordered(build.run_job, order, chunksize=1):
                results.update(out)
    return results


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument(
        "--root",
        default=os.path.dirname(os.path.dirname(HERE)),
        help="project root (manifest and catalog tables are read from here)",
    )
    ap.add_argument("--out", help="output root (default: the project root)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="worker processes")
    ap.add_argument(
        "--no-prune", action="store_true", help="keep generator-owned files that the pack no longer contains"
    )
    ap.add_argument("--list", action="store_true", help="print every output and exit")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args(argv)
    root = os.path.abspath(args.root)
    out_root = os.path.abspath(args.out or root)

    pack = build.Pack(root)
    if args.list:
        for rel, what in sorted(pack.names.items()):
            print("%-60s %s" % (rel, what))
        return 0

    for clash in pack.clashes:
        print("generate.py: warning: %s (fix the catalog table)" % clash)
    t0 = time.time()
    results = make_all(pack, args.jobs)
    missing = sorted(set(pack.names) - set(results))
    extra = sorted(set(results) - set(pack.names))
    if missing or extra:
        sys.exit(
            "generate.py: planned and made files differ: missing %s, unplanned %s" % (missing[:5], extra[:5])
        )

    scrambled = {build.RESOURCES + "/" + n for n in pack.manifest["scrambled"]}
    changed = 0
    total = 0
    for rel in sorted(results):
        data = results[rel]
        if rel in scrambled:
            data = build.scramble(data)
        total += len(data)
        if build.write_file(os.path.join(out_root, rel), data):
            changed += 1
    removed = []
    if not args.no_prune:
        for rel in build.owned_files(out_root):
            if rel not in results:
                os.unlink(os.path.join(out_root, rel))
                removed.append(rel)
        build.remove_empty_dirs(out_root)
    if not args.quiet:
        for rel in removed:
            print("removed stale %s" % rel)
        print(
            "generate.py: %d files (%.1f MB), %d written, %d removed, %.1f s"
            % (len(results), total / 1048576.0, changed, len(removed), time.time() - t0)
        )
    if total > SIZE_LIMIT:
        print("generate.py: warning: the pack is %.1f MB, above the 40 MB budget" % (total / 1048576.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
