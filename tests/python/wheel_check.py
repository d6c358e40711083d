"""Run inside the virtual environment that the wheel went into.

usage: wheel_check.py data/nile.csv NILE_BITS_FROM_C VENV_DIR
"""
import csv
import os
import sys

import numpy as np
import varnex
import varnex._smoothers


csv_path, c_bits_path, venv = sys.argv[1:4]
library = os.path.realpath(varnex.library_path)
assert library.startswith(os.path.realpath(venv)), f"library loaded from {library}, not from the wheel"
with open(csv_path) as text:
    flows = [float(row["flow"]) for row in csv.DictReader(line for line in text if not line.startswith("#"))]
with open(c_bits_path) as text:
    want = np.array([int(line, 16) for line in text], np.uint32).view(np.float32)

# The compiled loops are in the wheel, and they are what runs.
assert varnex._smoothers.COMPILED, "the package runs its ctypes fallback"
loops = os.path.realpath(varnex._smoothers._compiled.__file__)
assert loops.startswith(os.path.realpath(venv)), f"loops loaded from {loops}, not from the wheel"
got = varnex.smooth(np.array(flows, np.float32))
assert np.array_equal(got.view(np.uint32), want.view(np.uint32)), "smooth differs from smooth_ in C"
# float64, a list, a strided view and 2-D rows and columns give the same bits.
# float64 input gives float64, each value the float32 result widened.
for name, value in [("float64", np.array(flows)), ("list", flows),
                    ("strided", np.repeat(np.array(flows), 3)[::3])]:
    got = varnex.smooth(value)
    assert got.dtype == np.float64 and np.array_equal(got.astype(np.float32).view(np.uint32), want.view(np.uint32)) \
        and np.array_equal(got, got.astype(np.float32)), name
both = varnex.smooth(np.stack([flows, flows]).astype(np.float32))
assert all(np.array_equal(row.view(np.uint32), want.view(np.uint32)) for row in both), "2-D rows"
columns = varnex.smooth(np.stack([flows, flows]).T.astype(np.float32), axis=0)
assert np.array_equal(columns[:, 1].view(np.uint32), want.view(np.uint32)), "2-D columns"
import importlib.metadata  # noqa: E402
assert importlib.metadata.version("varnex") == varnex.__version__, "the installed metadata names another version"
print(f"varnex {varnex.__version__} installed ({library}, loops {os.path.basename(loops)}): smooth on the Nile "
      f"data is smooth_ from C, bit for bit, for float32, float64, list, strided and 2-D input")
