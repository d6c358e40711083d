"""Prints the benchmark tables of bench/report from Google Benchmark's JSON,
each goal beside its figure. Every benchmark runs several times and the
fastest run counts (this machine is shared; the fastest run is the least
disturbed)."""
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
    best = {}
    for b in data.get("benchmarks", []):
        if "error_occurred" in b or b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        if name not in best or b["items_per_second"] > best[name]["items_per_second"]:
            best[name] = b
    return data.get("context", {}), best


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


GOALS = []


def goal(text, figure, limit, fmt="{:.2f}"):
    """Records a goal 'figure <= limit' and returns the cell to print."""
    met = figure is not None and figure <= limit
    GOALS.append((text, figure, limit, met, fmt))
    return "met" if met else "MISSED"


def r_columns(path):
    """The R package's table: vx_smooth over a matrix's columns against a C
    loop of smooth_ over the same columns (bench/r_columns.sh's lines)."""
    try:
        with open(path) as f:
            rows = [line.split() for line in f if line.strip()]
    except OSError:
        return
    if not rows:
        return
    print("R package: vx_smooth(M) (NITER = 2) over the columns of M against a C loop of smooth_ over the same")
    print("columns (each copied into the series first), fastest of 9 interleaved rounds; the package built against")
    print("the installed library and from its bundled sources")
    print(f"{'build':>9s} {'rows':>7s} {'columns':>8s} {'R s':>8s} {'C loop s':>9s} {'R / C':>6s}  goal")
    for kind, n_rows, n_cols, t_r, t_c in rows:
        ratio = float(t_r) / float(t_c)
        cell = ""
        if (n_rows, n_cols) == ("100", "100000"):
            cell = f"<= 1.3: {goal(f'R vx_smooth on 10^5 x 100 / C loop, {kind} build', ratio, 1.3)}"
        print(f"{kind:>9s} {n_rows:>7s} {n_cols:>8s} {float(t_r):8.3f} {float(t_c):9.3f} {ratio:6.2f}  {cell}")
    print()


# Goals of the AVX-512 set over the AVX2 set, by routine (both lengths).
AVX512_GOALS = {"hann": 0.8, "hann_three": 0.75, "split_after_medians": 0.85, "smooth_2": 0.85,
                "dgbfa/16": 0.9, "dgbfa/32": 0.9, "dgbfa/64": 0.9}


def kernel_sets(paths):
    """Each kernel set's table called by name in one process, and its time over the AVX2 set's."""
    names = {0: "baseline", 1: "sse4.1", 2: "avx2", 3: "avx512", 5: "blas"}
    times = {}
    for name, b in paths.items():
        m = re.fullmatch(r"BM_path_(\w+)/(\d)/(\d+)", name)
        if m and "error_occurred" not in b:
            times[(m.group(1), int(m.group(3)), names.get(int(m.group(2)), "?"))] = ns_per_item(b)
    if not times:
        return
    print()
    print("Kernel sets side by side, one process: each set's table called by name, ns per value (smoothing, random")
    print("data; split also on the medians of random data) or per multiply-add (band, N = 2000, ML = MU = k);")
    print("the ratio is the set's time over the AVX2 set's, with every goal beside its figure (no set may be")
    print("slower than AVX2 by more than 2%)")
    sets = [s for s in ("baseline", "sse4.1", "avx2", "avx512", "blas") if any(k[2] == s for k in times)]
    print(f"{'routine':22s} {'N or k':>8s} " + " ".join(f"{s:>9s}" for s in sets) + "   avx512/avx2  goal")
    for routine, size in sorted({(k[0], k[1]) for k in times}, key=lambda r: (r[0].startswith("dgb"), r[0], -r[1])):
        row = [times.get((routine, size, s)) for s in sets]
        cells = " ".join(f"{t:9.3f}" if t is not None else f"{'-':>9s}" for t in row)
        a2, a5 = times.get((routine, size, "avx2")), times.get((routine, size, "avx512"))
        ratio = f"{a5 / a2:11.2f}" if a2 and a5 else f"{'-':>11s}"
        cell = ""
        if a2 and a5:
            limit = AVX512_GOALS.get(f"{routine}/{size}" if routine.startswith("dgb") else routine)
            cell = goal(f"{routine} {size}: avx512 / avx2", a5 / a2, limit) if limit else \
                goal(f"{routine} {size}: avx512 / avx2", a5 / a2, 1.02)
            cell = f"<= {limit if limit else 1.02}: {cell}"
        print(f"{routine:22s} {size:8d} {cells} {ratio}  {cell}")
    floors = {}
    for name, b in paths.items():
        m = re.fullmatch(r"BM_floor_(med3r_1|hann|split)/(\d+)/(\d+)", name)
        if m and "error_occurred" not in b:
            floors.setdefault((m.group(1), int(m.group(3))), []).append((int(m.group(2)), ns_per_item(b)))
    if floors:
        print()
        print("Each pass against its floor: a plain vector loop with the pass's memory traffic and arithmetic,")
        print("without its exactness, the faster of 32 and 64 bytes, each call restoring its input as the pass's")
        print("does; the pass on the widest set here. Median: read X once, write W and X, the min/max median.")
        print("Hanning: read X once, write W and X, widened to double and rounded back. Splitting: read X once,")
        print("write D, IFLAG, Y and X, the differences and the plateau test (random data: no re-estimates)")
        floor_goals = {"med3r_1": 1.15, "hann": 1.1}
        for (routine, n) in sorted(floors, key=lambda r: (r[0], -r[1])):
            width, floor = min(floors[(routine, n)], key=lambda f: f[1])
            widest = next((s for s in ("avx512", "avx2", "sse4.1", "baseline") if (routine, n, s) in times), None)
            if widest is None:
                continue
            t = times[(routine, n, widest)]
            ratio = t / floor
            limit = floor_goals.get(routine)
            cell = f"<= {limit}: {goal(f'{routine}, N = {n}: / floor', ratio, limit)}" if limit else "(no goal)"
            print(f"{routine:8s} N = {n:8d}: {widest} {t:.3f} ns/value, floor {floor:.3f} ({width} bytes), "
                  f"ratio {ratio:.2f}  {cell}")


def main(main_json, paths_json, r_ns=None, r_columns_path=None):
    context, bench = load(main_json)
    _, paths = load(paths_json)
    flags = open("/proc/cpuinfo").read() if platform.system() == "Linux" else ""
    avx512 = all(f" {f}" in flags for f in ("avx512f", "avx512vl", "avx512bw", "avx512dq"))
    isa = "avx512" if avx512 else "avx2" if " avx2" in flags else "sse4.1" if " sse4_1" in flags else "baseline"
    print(f"machine: {cpu_model()}, {context.get('num_cpus', '?')} cpus at {context.get('mhz_per_cpu', '?')} MHz, "
          f"widest path here: {isa}; one core")
    print()
    print("Smoothing, ns per value; x memcpy = (routine - memcpy) / memcpy, each call restoring its input with")
    print("that memcpy of N floats")
    print(f"{'routine':40s} {'N':>9s} {'ns/value':>9s} {'x memcpy':>9s}  goal")
    memcpy = {}
    for name, b in bench.items():
        m = re.fullmatch(r"BM_memcpy/(\d+)", name)
        if m:
            memcpy[int(m.group(1))] = ns_per_item(b)
    labels = {"BM_amed3": "amed3_ (one call per value)", "BM_med3r": "med3r_", "BM_split": "split_",
              "BM_hann": "hann_", "BM_smooth": "smooth_"}
    per_pass = {}
    smooth_ns = None
    for name, b in bench.items():
        m = re.fullmatch(r"(BM_\w+?)/(\d+)/(\d)(?:/(\d+))?", name)
        if not m or m.group(1) not in labels:
            continue
        routine, n, data, extra = m.group(1), int(m.group(2)), ["random", "smooth"][int(m.group(3))], m.group(4)
        label = labels[routine]
        if routine == "BM_med3r":
            label += f" MAXIT={extra}"
        if routine == "BM_smooth":
            label += f" NITER={extra}"
        if routine == "BM_split":
            label += ", after med3r_" if extra == "1" else ""
        label += f", {data}"
        t = ns_per_item(b)
        base = memcpy.get(n)
        net = t - base if base and routine != "BM_amed3" else t
        ratio = net / base if base else None
        note = ""
        if "passes" in b:
            per_pass[(extra, data, n)] = net / b["passes"]
            note = f"  ({int(b['passes'])} passes, {net / b['passes']:.3f} ns per pass)"
        if n == 1000000 and data == "random" and ratio is not None:
            if routine == "BM_split":
                limit = 6 if extra == "1" else 3.5
                note = f"  <= {limit}: {goal(f'split_ N = 10^6, {label}', ratio, limit)}" + note
            elif routine == "BM_hann" or (routine == "BM_med3r" and extra == "1"):
                limit = 2.2 if routine == "BM_hann" else 1.8
                note = f"  <= {limit}: {goal(f'{label}, N = 10^6', ratio, limit)}" + note
            elif routine == "BM_smooth" and extra == "2":
                smooth_ns = t
        ratio_cell = f"{ratio:9.2f}" if ratio is not None else f"{'-':>9s}"
        print(f"{label:40s} {n:9d} {t:9.3f} {ratio_cell}{note}")
    one, ten = per_pass.get(("1", "random", 1000000)), per_pass.get(("10", "random", 1000000))
    if one and ten:
        print(f"med3r_ MAXIT=10 per pass / MAXIT=1, N = 10^6, random: {ten / one:.2f}  <= 1.1: "
              f"{goal('med3r_ MAXIT=10 per pass made / MAXIT=1', ten / one, 1.1)}")
    if smooth_ns and r_ns:
        limit = 0.05 if isa == "avx512" else 0.07
        print(f"smooth_ NITER=2, N = 10^6, random: {smooth_ns:.2f} ns/value; R's smooth(x, \"3RS3R\"): {r_ns:.2f}; "
              f"ratio {smooth_ns / r_ns:.3f}  <= {limit} ({isa}): "
              f"{goal('smooth_ NITER=2 / R smooth 3RS3R', smooth_ns / r_ns, limit, '{:.3f}')}")
    series = [(int(name.split("/")[1]), b) for name, b in bench.items() if name.startswith("BM_smooth_series/")]
    if series:
        print()
        print("smooth_ NITER=2 on many short series (a C loop: each series copied, then the call), ns per call")
        for n, b in series:
            per_call = ns_per_item(b)
            cell = f"  <= 200: {goal('smooth_ on 5 values, ns per call', per_call, 200.0, '{:.0f}')}" if n == 5 else ""
            print(f"{'N = ' + str(n):40s} {per_call:9.1f}{cell}")
    blas = [(name, b) for name, b in bench.items() if name.startswith("BM_blas/")]
    if blas:
        print()
        print("Level-1 BLAS through the library (reference BLAS), ns per element")
        for name, b in blas:
            n = int(name.split("/")[1])
            print(f"{b.get('label', name):40s} {n:9d} {ns_per_item(b):9.3f}")
    if paths:
        kernel_sets(paths)
    print()
    print("Band pair, dgbfa_ + dgbsl_ (JOB 0) against reference LAPACK dgbtrf_ + dgbtrs_ (reference BLAS) and")
    print("OpenBLAS serial, ML = MU = k; ratios of times. Cache-resident N, and out of cache (N for about 64 MB")
    print("of storage, eight times this machine's last-level cache)")
    band_limits = {1: 0.5, 2: 0.6, 4: 0.7, 8: 0.5, 16: 0.45, 32: 0.35, 64: 0.35, 128: 0.25}
    print(f"{'k':>4s} {'matrix':16s} {'N':>8s} {'varnex ns/madd':>15s} {'/ LAPACK':>9s} {'/ OpenBLAS':>11s}  goals")
    for name, b in bench.items():
        m = re.fullmatch(r"BM_varnex_band/(\d+)/(\d)/(\d)/real_time", name)
        if not m:
            continue
        k, kind = int(m.group(1)), ["random", "dominant"][int(m.group(2))]
        if m.group(3) == "1":
            kind += ", large"
        lapack = bench.get(name.replace("varnex", "lapack"))
        openblas = bench.get(name.replace("varnex", "openblas"))
        if not lapack:
            continue
        ours = ns_per_item(b)
        r_lapack = ours / ns_per_item(lapack)
        r_openblas = ours / ns_per_item(openblas) if openblas else None
        cells = [f"LAPACK <= {band_limits[k]}: {goal(f'band pair / LAPACK, k = {k}, {kind}', r_lapack, band_limits[k])}"]
        cells.append(f"OpenBLAS <= 1.0: {goal(f'band pair / OpenBLAS, k = {k}, {kind}', r_openblas, 1.0)}"
                     if r_openblas is not None else "OpenBLAS not installed")
        ob = f"{r_openblas:11.2f}" if r_openblas is not None else f"{'-':>11s}"
        print(f"{k:4d} {kind:16s} {int(b['N']):8d} {ours:15.3f} {r_lapack:9.2f} {ob}  {'; '.join(cells)}")
    print()
    print("Band solve alone, dgbsl_ against dgbtrs_ on the same factors, random matrices")
    print(f"{'k':>4s} {'JOB':>4s} {'varnex ns/madd':>15s} {'/ dgbtrs_':>10s}  goal")
    for name, b in bench.items():
        m = re.fullmatch(r"BM_varnex_solve/(\d+)/(\d)/real_time", name)
        if not m:
            continue
        theirs = bench.get(name.replace("varnex", "lapack"))
        if not theirs:
            continue
        k, job = int(m.group(1)), int(m.group(2))
        ratio = ns_per_item(b) / ns_per_item(theirs)
        cell = f"<= 0.6: {goal(f'dgbsl_ / dgbtrs_, k = {k}, JOB {job}', ratio, 0.6)}"
        print(f"{k:4d} {job:4d} {ns_per_item(b):15.3f} {ratio:10.2f}  {cell}")
    print()
    if r_columns_path:
        r_columns(r_columns_path)
    missed = [g for g in GOALS if not g[3]]
    print(f"goals: {len(GOALS) - len(missed)} of {len(GOALS)} met" + (":" if missed else ""))
    for text, figure, limit, _, fmt in missed:
        shown = fmt.format(figure) if figure is not None else "no figure"
        print(f"  missed: {text}: {shown} (goal <= {limit})")


if __name__ == "__main__":
    r = float(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else None
    main(sys.argv[1], sys.argv[2], r, sys.argv[4] if len(sys.argv) > 4 else None)
