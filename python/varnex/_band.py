"""Band systems: LU factors (dgbfa_) and solves (dgbsl_) from dense, sparse,
banded (SciPy's layout) or diagonal input."""
from __future__ import annotations

import ctypes
from typing import Mapping, Optional, Sequence, Tuple

import numpy as np
from numpy.typing import ArrayLike, NDArray

from . import _smoothers
from ._library import INT_MAX, _c_double_p, _c_int, _lib, _ptr, _real_array, _ref_int

class SingularMatrixError(ValueError, np.linalg.LinAlgError):
    """A band factorization with a zero pivot: U(k, k) = 0, no unique
    solution. A ValueError, and numpy.linalg.LinAlgError as SciPy raises."""


class BandLU:
    """LU factors of a band matrix (dgbfa_), ready to solve (dgbsl_).

    Build from a dense square matrix or a scipy.sparse matrix (ml and mu are
    found from the nonzero elements unless given), from SciPy's banded
    layout with from_banded, or from a dict of diagonals with
    from_diagonals. zero_pivot is 0, or the k of the last zero U(k, k) as
    LINPACK reports it; solve then raises SingularMatrixError.

    The factors are read-only: n, ml, mu and zero_pivot cannot be set, and
    the arrays abd and ipvt are not writeable, so that a solve always runs
    on the factors that dgbfa_ made.

    >>> lu = BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
    >>> lu
    BandLU(n=4, ml=1, mu=1, zero_pivot=0)
    >>> [round(v * 13, 12) for v in lu.solve([1, 2, 3, 4])]
    [5.0, 4.0, 2.0, 25.0]
    >>> [round(v * 39, 12) for v in lu.solve([1, 2, 3, 4], transpose=True)]
    [23.0, 4.0, 14.0, 71.0]
    """

    __slots__ = ("_n", "_ml", "_mu", "_lda", "_abd", "_ipvt", "_zero_pivot")

    def __init__(self, matrix: ArrayLike, ml: Optional[int] = None, mu: Optional[int] = None):
        n, rows, cols, values = _nonzeros(matrix)
        lower = int(max((rows - cols).max(initial=0), 0)) if ml is None else _c_int(ml, "ml", "BandLU")
        upper = int(max((cols - rows).max(initial=0), 0)) if mu is None else _c_int(mu, "mu", "BandLU")
        _check_band(n, lower, upper)
        outside = np.nonzero((rows - cols > lower) | (cols - rows > upper))[0]
        if outside.size:
            i, j = int(rows[outside[0]]), int(cols[outside[0]])
            raise ValueError(f"BandLU: element ({i}, {j}) is nonzero but outside the band (ml {lower}, mu {upper})")
        abd = _band_storage(n, lower, upper)
        # a(i, j) at abd(i - j + ml + mu, j), 0-based: every element at once.
        abd[rows - cols + lower + upper, cols] = values
        self._factor(n, lower, upper, abd)

    @classmethod
    def from_banded(cls, l_and_u: Tuple[int, int], ab: ArrayLike) -> "BandLU":
        """From scipy.linalg.solve_banded's layout: ab of (l + u + 1) rows and
        n columns, a[i, j] at ab[u + i - j, j]; the slots that stand for no
        element of the matrix (the corners) are not read.

        >>> ab = [[0, -1, -1], [2, 2, 2], [-1, -1, 0]]
        >>> [round(v, 12) for v in BandLU.from_banded((1, 1), ab).solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        lower, upper = _l_and_u(l_and_u, "BandLU.from_banded")
        ab = _real_array(ab, "BandLU.from_banded", "ab")
        if ab.ndim != 2 or ab.shape[0] != lower + upper + 1 or ab.shape[1] == 0:
            raise ValueError(f"BandLU.from_banded: ab has shape {ab.shape}; (l, u) = ({lower}, {upper}) needs "
                             f"{lower + upper + 1} rows and at least one column")
        n = ab.shape[1]
        _check_band(n, lower, upper)
        # Storage left unzeroed (no page is touched twice): SciPy's row r is
        # band storage's row ml + r, one copy of the band; then every slot
        # that neither the copy nor dgbfa_ writes is zeroed, so that the
        # factors hold no stale memory: the band's corners, and the fill-in
        # rows of the first min(n, m) columns (dgbfa_ zeroes the fill-in of
        # the columns that its steps reach after those).
        abd = np.empty((2 * lower + upper + 1, n), np.float64, order="F")
        abd[lower:, :] = ab
        abd[:lower, :min(n, lower + upper + 1)] = 0.0
        _clear_corners(abd, n, lower, upper)
        self = cls.__new__(cls)
        self._factor(n, lower, upper, abd)
        return self

    @classmethod
    def from_diagonals(cls, diagonals: Mapping[int, Sequence[float]]) -> "BandLU":
        """From a dict offset -> values: 0 the main diagonal, +k the k-th
        super-diagonal (n - k values), -k the k-th sub-diagonal.

        >>> lu = BandLU.from_diagonals({-1: [-1, -1], 0: [2, 2, 2], 1: [-1, -1]})
        >>> [round(v, 12) for v in lu.solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        if 0 not in diagonals:
            raise ValueError("BandLU.from_diagonals: the main diagonal (offset 0) is missing")
        values = {_c_int(k, "offset", "BandLU.from_diagonals"): _real_array(v, "BandLU.from_diagonals",
                                                                            f"diagonal {k}").astype(np.float64)
                  for k, v in diagonals.items()}
        n = len(values[0])
        for k, v in values.items():
            if v.ndim != 1 or len(v) != n - abs(k):
                raise ValueError(f"BandLU.from_diagonals: diagonal {k} has {v.size} values, "
                                 f"a matrix of order {n} needs {n - abs(k)}")
        lower = max([-k for k in values] + [0])
        upper = max([k for k in values] + [0])
        _check_band(n, lower, upper)
        abd = _band_storage(n, lower, upper)
        for k, v in values.items():
            # Offset k = j - i lies in row ml + mu - k, columns max(k, 0) on.
            abd[lower + upper - k, max(k, 0):max(k, 0) + v.size] = v
        self = cls.__new__(cls)
        self._factor(n, lower, upper, abd)
        return self

    def _factor(self, n: int, ml: int, mu: int, abd: np.ndarray) -> None:
        ipvt = np.empty(n, np.intc)
        info = ctypes.c_int(0)
        lda = 2 * ml + mu + 1
        _lib.dgbfa_(_ptr(abd, ctypes.c_double), _ref_int(lda), _ref_int(n), _ref_int(ml), _ref_int(mu),
                    _ptr(ipvt, ctypes.c_int), ctypes.byref(info))
        abd.flags.writeable = False
        ipvt.flags.writeable = False
        for name, value in (("_n", n), ("_ml", ml), ("_mu", mu), ("_lda", lda), ("_abd", abd), ("_ipvt", ipvt),
                            ("_zero_pivot", info.value)):
            object.__setattr__(self, name, value)

    def __setattr__(self, name: str, value: object) -> None:
        raise AttributeError(f"BandLU is read-only: {name} cannot be set")

    def __delattr__(self, name: str) -> None:
        raise AttributeError(f"BandLU is read-only: {name} cannot be deleted")

    n = property(lambda self: self._n, doc="The order of the matrix.")
    ml = property(lambda self: self._ml, doc="The number of sub-diagonals.")
    mu = property(lambda self: self._mu, doc="The number of super-diagonals.")
    zero_pivot = property(lambda self: self._zero_pivot,
                          doc="0, or the k (1-based) of the last zero pivot U(k, k).")
    abd = property(lambda self: self._abd,
                   doc="The factors in band storage, (2*ml + mu + 1) x n, Fortran order, read-only.")
    ipvt = property(lambda self: self._ipvt, doc="The pivot rows (1-based), read-only.")

    def __repr__(self) -> str:
        return f"BandLU(n={self._n}, ml={self._ml}, mu={self._mu}, zero_pivot={self._zero_pivot})"

    def solve(self, b: ArrayLike, transpose: bool = False) -> NDArray[np.float64]:
        """Solves A x = b (or A' x = b) for b of n values, or for each column
        of an n x k array; returns x as a new float64 array of b's shape."""
        if self._zero_pivot:
            raise SingularMatrixError(f"BandLU.solve: U({self._zero_pivot}, {self._zero_pivot}) is zero; "
                                      "the system has no unique solution")
        x = np.array(_real_array(b, "BandLU.solve", "b"), dtype=np.float64, order="F", copy=True)
        if x.ndim not in (1, 2) or x.shape[0] != self._n:
            raise ValueError(f"BandLU.solve: the right-hand side has shape {x.shape}, "
                             f"the matrix is of order {self._n}")
        self._solve_in_place(x, 1 if transpose else 0)
        return x

    def _solve_in_place(self, x: np.ndarray, job: int) -> None:
        """x: float64, Fortran order, n rows: each column solved where it lies
        (by the compiled loop in one call where it is built)."""
        columns = x.reshape(self._n, -1, order="F")
        if _smoothers.COMPILED:
            _smoothers._compiled.solve_columns(self._abd.ctypes.data, self._lda, self._n, self._ml, self._mu,
                                               self._ipvt.ctypes.data, columns.ctypes.data, columns.shape[1], job)
            return
        lda, n, ml, mu = _ref_int(self._lda), _ref_int(self._n), _ref_int(self._ml), _ref_int(self._mu)
        abd, ipvt, job_ref = _ptr(self._abd, ctypes.c_double), _ptr(self._ipvt, ctypes.c_int), _ref_int(job)
        base, step = columns.ctypes.data, self._n * 8
        for k in range(columns.shape[1]):
            _lib.dgbsl_(abd, lda, n, ml, mu, ipvt, ctypes.cast(base + k * step, _c_double_p), job_ref)


def solve_banded(l_and_u: Tuple[int, int], ab: ArrayLike, b: ArrayLike, overwrite_ab: bool = False,
                 overwrite_b: bool = False, check_finite: bool = True) -> NDArray[np.float64]:
    """scipy.linalg.solve_banded's signature and results: solves a x = b for
    the band matrix a in ab's layout (a[i, j] at ab[u + i - j, j]), b of n
    values or n x k. The factorization is LINPACK's (dgbfa_, dgbsl_), in
    float64. overwrite_ab and overwrite_b are accepted for SciPy's sake;
    neither array is ever changed. A singular matrix raises
    SingularMatrixError, which is also numpy.linalg.LinAlgError as SciPy
    raises it; with check_finite, infinities or NaN in ab or b raise
    ValueError.

    >>> solve_banded((1, 1), [[0, -1, -1], [2, 2, 2], [-1, -1, 0]], [1, 0, 1]).round(12).tolist()
    [1.0, 1.0, 1.0]
    """
    del overwrite_ab, overwrite_b
    lower, upper = _l_and_u(l_and_u, "solve_banded")
    ab_array = _real_array(ab, "solve_banded", "ab")
    b_array = _real_array(b, "solve_banded", "b")
    if check_finite:
        for name, array in (("ab", ab_array), ("b", b_array)):
            if array.dtype.kind == "f" and not np.isfinite(array).all():
                raise ValueError(f"solve_banded: {name} must contain only finite numbers")
    if ab_array.ndim == 2 and b_array.ndim >= 1 and ab_array.shape[-1] != b_array.shape[0]:
        raise ValueError(f"solve_banded: ab has {ab_array.shape[-1]} columns, b has {b_array.shape[0]} rows")
    lu = BandLU.from_banded((lower, upper), ab_array)
    if lu.zero_pivot:
        raise SingularMatrixError(f"solve_banded: singular matrix: U({lu.zero_pivot}, {lu.zero_pivot}) is zero")
    return lu.solve(b_array)


def _l_and_u(l_and_u: object, routine: str) -> Tuple[int, int]:
    try:
        lower, upper = l_and_u  # type: ignore[misc]
    except (TypeError, ValueError):
        raise TypeError(f"{routine}: (l, u) must be a pair of integers") from None
    lower, upper = _c_int(lower, "l", routine), _c_int(upper, "u", routine)
    if lower < 0 or upper < 0:
        raise ValueError(f"{routine}: l and u must not be negative, got ({lower}, {upper})")
    return lower, upper


def _nonzeros(matrix: object):
    """n and the nonzero elements (rows, columns, values) of a square matrix,
    dense or scipy.sparse (never made dense)."""
    if hasattr(matrix, "tocoo") and hasattr(matrix, "nnz"):  # scipy.sparse, without importing SciPy
        coo = matrix.tocoo()
        coo.sum_duplicates()
        if coo.dtype.kind not in "biuf":
            raise TypeError(f"BandLU: the matrix must hold real numbers, got dtype {coo.dtype}")
        shape = coo.shape
        keep = coo.data != 0
        rows, cols, values = coo.row[keep], coo.col[keep], coo.data[keep]
    else:
        a = _real_array(matrix, "BandLU", "the matrix")
        shape = a.shape
        if a.ndim == 2:
            rows, cols = np.nonzero(a)
            values = a[rows, cols]
    if len(shape) != 2 or shape[0] != shape[1] or shape[0] == 0:
        raise ValueError(f"BandLU: the matrix must be square and not empty, got shape {tuple(shape)}")
    return int(shape[0]), rows.astype(np.int64), cols.astype(np.int64), values.astype(np.float64)


def _band_storage(n: int, ml: int, mu: int) -> np.ndarray:
    """Zeroed band storage for dgbfa_, (2*ml + mu + 1) x n in Fortran order.
    Large storage is mapped lazily: a page is touched only when written (a
    1 x 1 matrix with a leading dimension near 2^31 costs two pages)."""
    return np.zeros((2 * ml + mu + 1, n), np.float64, order="F")


def _clear_corners(abd: np.ndarray, n: int, ml: int, mu: int) -> None:
    """Zeroes the band rows' slots that stand for no element of the matrix:
    super-diagonal k's first k columns, sub-diagonal k's last k."""
    for k in range(1, min(mu, n - 1) + 1):
        abd[ml + mu - k, :k] = 0.0
    for k in range(1, min(ml, n - 1) + 1):
        abd[ml + mu + k, n - k:] = 0.0
def _check_band(n: int, ml: int, mu: int) -> None:
    """What dgbfa_ refuses, refused first and in its order: ML, MU, then LDA."""
    if ml < 0:
        raise ValueError(f"BandLU: ml must not be negative, got {ml}")
    if mu < 0:
        raise ValueError(f"BandLU: mu must not be negative, got {mu}")
    if 2 * ml + mu + 1 > INT_MAX:
        raise ValueError(f"BandLU: the leading dimension 2*ml + mu + 1 = {2 * ml + mu + 1} does not fit a C int")
    if (2 * ml + mu + 1) * n > 2**62:
        raise ValueError(f"BandLU: band storage of {2 * ml + mu + 1} x {n} values is too large")
