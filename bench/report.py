"""Prints the benchmark table of bench/report from Google Benchmark's JSON."""
import json
import platform
import re
import sys


def load(path):
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}, {}
    return data.get("context", {}), {b["name"]: b for b in data["benchmarks"] if "error_occurred" not in b}


def ns_per_item(b):
    return 1e9 / b["items_per_second"]


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def main(main_json, paths_json):
    context, bench = load(main_json)
    _, paths = load(paths_json)
    flags = open("/proc/cpuinfo").read() if platform.system() == "Linux" else ""
    isa = "avx2" if " avx2" in flags else "sse4.1" if " sse4_1" in flags else "baseline"
    print(f"machine: {cpu_model()}, {context.get('num_cpus', '?')} cpus at {context.get('mhz_per_cpu', '?')} MHz, "
          f"widest path here: {isa}; one core")
    print()
    print("Smoothing, ns per value; ratio = (routine - memcpy) / memcpy, each call restoring its input with that memcpy")
    print(f"{'routine':34s} {'N':>9s} {'ns/value':>9s} {'x memcpy':>9s}")
    memcpy = {}
    for name, b in bench.items():
        m = re.fullmatch(r"BM_memcpy/(\d+)", name)
        if m:
            memcpy[int(m.group(1))] = ns_per_item(b)
    labels = {"BM_amed3": "amed3_ (one call per value)", "BM_med3r": "med3r_", "BM_split": "split_",
              "BM_hann": "hann_", "BM_smooth": "smooth_"}
    for name, b in bench.items():
        m = re.fullmatch(r"(BM_\w+?)/(\d+)/(\d)(?:/(\d+))?", name)
        if not m or m.group(1) not in labels:
            continue
        n, data, extra = int(m.group(2)), ["random", "smooth"][int(m.group(3))], m.group(4)
        label = labels[m.group(1)]
        if m.group(1) == "BM_med3r":
            label += f" MAXIT={extra}"
        if m.group(1) == "BM_smooth":
            label += f" NITER={extra}"
        label += f", {data}"
        t = ns_per_item(b)
        base = memcpy.get(n)
        net = t - base if base and m.group(1) != "BM_amed3" else t
        ratio = f"{net / base:9.2f}" if base else f"{'-':>9s}"
        extra_info = f"  ({int(b['passes'])} passes, {net / b['passes']:.3f} ns per pass)" if "passes" in b else ""
        print(f"{label:34s} {n:9d} {t:9.3f} {ratio}{extra_info}")
    blas = [(name, b) for name, b in bench.items() if name.startswith("BM_blas/")]
    if blas:
        print()
        print("Level-1 BLAS through the library (reference BLAS), ns per element")
        for name, b in blas:
            n = int(name.split("/")[1])
            print(f"{b.get('label', name):34s} {n:9d} {ns_per_item(b):9.3f}")
    if paths:
        print()
        print("Smoothing core by instruction set, N = 10^6, random data")
        base = ns_per_item(paths["BM_path_memcpy"]) if "BM_path_memcpy" in paths else None
        for name, b in paths.items():
            m = re.fullmatch(r"BM_path_(\w+)/(\d)", name)
            if not m:
                continue
            t = ns_per_item(b)
            net = t - base if base else t
            print(f"{m.group(1):12s} {['baseline', 'sse4.1', 'avx2'][int(m.group(2))]:9s} {t:9.3f} ns/value"
                  f" {net / base if base else float('nan'):9.2f} x memcpy")
    print()
    print("Band pair, dgbfa_ + dgbsl_ against LAPACK dgbtrf_ + dgbtrs_ (reference BLAS), ML = MU = k")
    print(f"{'k':>4s} {'matrix':9s} {'N':>7s} {'varnex ns/madd':>15s} {'LAPACK ns/madd':>15s} {'ratio':>7s}")
    for name, b in bench.items():
        m = re.fullmatch(r"BM_varnex_band/(\d+)/(\d)/real_time", name)
        if not m:
            continue
        other = bench.get(name.replace("varnex", "lapack"))
        if not other:
            continue
        ours, theirs = ns_per_item(b), ns_per_item(other)
        print(f"{int(m.group(1)):4d} {['random', 'dominant'][int(m.group(2))]:9s} {int(b['N']):7d} {ours:15.3f} "
              f"{theirs:15.3f} {ours / theirs:7.2f}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
