# pyright: strict
"""A caller of every public name of the Python package, type-checked by
pyright (strict, as this file asks) and mypy --strict against the package as
installed (its py.typed): every type it meets must be known."""
from __future__ import annotations

import pickle
from typing import Any, Tuple

import numpy as np
from numpy.typing import NDArray

import varnex

series: NDArray[np.float64] = np.linspace(0.0, 9.0, 20)
smoothed: NDArray[np.floating[Any]] = varnex.smooth(series)
again: NDArray[np.floating[Any]] = varnex.smooth(series, 1, axis=-1, out=np.empty(20), nan_policy="omit",
                                            dtype=np.float64)
medians: NDArray[np.floating[Any]] = varnex.med3r(series, 10, nan_policy="raise")
hanned: NDArray[np.floating[Any]] = varnex.hann(series, dtype=np.float32)
marked: Tuple[NDArray[np.floating[Any]], NDArray[np.intc]] = varnex.split(series)
from_list = varnex.smooth([4.0, 1.0, 3.0, 8.0])
middle = varnex.amed3(3.0, 1.0, 2.0)

lu: varnex.BandLU = varnex.BandLU([[2.0, 1.0], [1.0, 2.0]], ml=1, mu=1)
banded: varnex.BandLU = varnex.BandLU.from_banded((1, 1), [[0.0, 1.0], [2.0, 2.0], [1.0, 0.0]])
diagonal: varnex.BandLU = varnex.BandLU.from_diagonals({0: [2.0, 2.0], 1: [1.0]})
x: NDArray[np.float64] = lu.solve([3.0, 3.0], transpose=True)
order: int = lu.n + lu.ml + lu.mu + lu.zero_pivot
factors: NDArray[np.float64] = lu.abd
pivots: NDArray[np.intc] = lu.ipvt
restored: varnex.BandLU = pickle.loads(pickle.dumps(lu))
solved = varnex.solve_banded((1, 1), [[0.0, 1.0], [2.0, 2.0], [1.0, 0.0]], [3.0, 3.0], check_finite=False)
try:
    varnex.BandLU([[0.0]]).solve([1.0])
except varnex.SingularMatrixError as error:
    message: str = str(error)
where: str = varnex.library_path
version: str = varnex.__version__
