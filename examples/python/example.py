"""varnex from Python, with NumPy.

    PYTHONPATH=$(echo $PREFIX/lib/python3*/dist-packages) python3 examples/python/example.py
"""
import numpy as np

import varnex

print("varnex", varnex.__version__, "from", varnex.library_path)
y = varnex.smooth([4, 1, 3, 8, 2, 2, 9, 5], niter=2)  # any array-like; a new float64 array here
assert y.dtype == np.float64 and varnex.smooth(np.float32([4, 1, 3])).dtype == np.float32
print("smooth:", y.tolist())
assert y[1] == np.float32(3.0380859375)

rows = np.vstack([np.sin(np.linspace(0, 3, 50)), np.cos(np.linspace(0, 3, 50))])
print("smooth of each row of a", rows.shape, "array:", varnex.smooth(rows).shape)

lu = varnex.BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
x = lu.solve([1, 2, 3, 4])
print("A x = b: 13 x =", np.round(13 * x, 12).tolist())
assert np.allclose(13 * x, [5, 4, 2, 25], rtol=1e-14)
print("Python example: all checks passed")
