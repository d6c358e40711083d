"""Run inside the virtual environment that the wheel went into.

usage: wheel_check.py data/nile.csv NILE_BITS_FROM_C VENV_DIR
"""
import csv
import os
import sys

import numpy as np
import varnex

csv_path, c_bits_path, venv = sys.argv[1:4]
library = os.path.realpath(varnex.library_path)
assert library.startswith(os.path.realpath(venv)), f"library loaded from {library}, not from the wheel"
with open(csv_path) as text:
    flows = [float(row["flow"]) for row in csv.DictReader(line for line in text if not line.startswith("#"))]
with open(c_bits_path) as text:
    want = np.array([int(line, 16) for line in text], np.uint32).view(np.float32)

got = varnex.smooth(np.array(flows, np.float32))
assert np.array_equal(got.view(np.uint32), want.view(np.uint32)), "smooth differs from smooth_ in C"
# float64, a list, a strided view and 2-D rows and columns give the same bits.
for name, value in [("float64", np.array(flows)), ("list", flows),
                    ("strided", np.repeat(np.array(flows), 3)[::3])]:
    assert np.array_equal(varnex.smooth(value).view(np.uint32), want.view(np.uint32)), name
both = varnex.smooth(np.stack([flows, flows]))
assert all(np.array_equal(row.view(np.uint32), want.view(np.uint32)) for row in both), "2-D rows"
columns = varnex.smooth(np.stack([flows, flows]).T, axis=0)
assert np.array_equal(columns[:, 1].view(np.uint32), want.view(np.uint32)), "2-D columns"
import importlib.metadata  # noqa: E402
assert importlib.metadata.version("varnex") == varnex.__version__, "the installed metadata names another version"
print(f"varnex {varnex.__version__} installed ({library}): smooth on the Nile data is smooth_ from C, "
      f"bit for bit, for float32, float64, list, strided and 2-D input")
