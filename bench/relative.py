#!/usr/bin/env python3
"""Each case of a bench run as a multiple of the reference workload's time in
the same run.

    build-bench/bench/game_bench --benchmark_repetitions=5 \
        --benchmark_out=play.json --benchmark_out_format=json
    bench/relative.py play.json

Prints, per case, the median real and CPU time and the CPU time divided by
the median CPU time of BM_Reference (with repetitions, the medians; without,
the single runs).
"""
import json
import statistics
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def main(paths):
    for path in paths:
        with open(path) as f:
            runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
        cases = {}
        for b in runs:
            unit = UNITS[b.get("time_unit", "ns")]
            cases.setdefault(b["run_name"], []).append((b["real_time"] * unit, b["cpu_time"] * unit))
        if "BM_Reference" not in cases:
            sys.exit(f"{path}: no BM_Reference run")
        ref = statistics.median(c for _, c in cases["BM_Reference"])
        print(f"{path}: BM_Reference {ref * 1e3:.3f} ms CPU (median of {len(cases['BM_Reference'])})")
        for name, times in cases.items():
            real = statistics.median(r for r, _ in times)
            cpu = statistics.median(c for _, c in times)
            print(f"  {name:45s} real {real * 1e6:12.2f} us  cpu {cpu * 1e6:12.2f} us  = {cpu / ref:.5f} x reference")


if __name__ == "__main__":
    main(sys.argv[1:])
