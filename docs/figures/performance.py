"""The stored run's ratios (docs/performance/*.txt, the newest), as bars."""
import glob
import os
import re

import matplotlib.pyplot as plt

runs = sorted(glob.glob(os.path.join(os.getcwd(), "..", "performance", "*.txt")))
with open(runs[-1], encoding="utf-8") as text:
    lines = text.read().splitlines()
title = lines[0].lstrip("# ")

# The band pair against reference LAPACK, random matrices, in and out of cache.
band = {}
for line in lines:
    m = re.match(r"\s*(\d+) random(, large)?\s+\d+\s+[\d.]+\s+([\d.]+)\s", line)
    if m:
        band.setdefault(int(m.group(1)), {})["out" if m.group(2) else "in"] = float(m.group(3))
# Python's solve_banded against SciPy's.
python = {}
for line in lines:
    m = re.match(r"\s*(\d+)\s+(1|32)\s+[\d.]+\s+[\d.]+\s+([\d.]+)\s+<=", line)
    if m:
        python[(int(m.group(1)), int(m.group(2)))] = float(m.group(3))

figure, (left, right) = plt.subplots(1, 2, figsize=(8, 3.4))
ks = sorted(band)
width = 0.38
left.bar([i - width / 2 for i in range(len(ks))], [band[k]["in"] for k in ks], width, label="in cache",
         color="#1f5f99")
left.bar([i + width / 2 for i in range(len(ks))], [band[k].get("out", 0) for k in ks], width,
         label="out of cache", color="#9aa5b1")
left.axhline(1, color="#c0392b", linewidth=0.8)
left.set_xticks(range(len(ks)), [str(k) for k in ks])
left.set_xlabel("ML = MU = k")
left.set_ylabel("time / reference LAPACK")
left.set_title("dgbfa_ + dgbsl_ vs dgbtrf_ + dgbtrs_", fontsize=9)
left.legend(frameon=False, fontsize=8)
cases = sorted(python)
right.bar(range(len(cases)), [python[c] for c in cases], color=["#1f5f99" if k == 1 else "#9aa5b1" for _, k in cases])
right.axhline(1, color="#c0392b", linewidth=0.8)
right.set_xticks(range(len(cases)), [f"{n:g}\nk={k}" for n, k in cases], fontsize=7)
right.set_ylabel("time / SciPy")
right.set_title("varnex.solve_banded vs scipy.linalg.solve_banded", fontsize=9)
figure.text(0.01, 0.005, title, fontsize=6, color="#555", va="bottom")
figure.tight_layout(rect=(0, 0.05, 1, 1))
