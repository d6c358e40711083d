"""Band systems: LU factors (``dgbfa_``) and solves (``dgbsl_``) from dense, sparse,
banded (SciPy's layout) or diagonal input."""
from __future__ import annotations

import ctypes
from typing import Any, Mapping, NamedTuple, NoReturn, Optional, Sequence, Tuple, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

from . import _smoothers
from ._library import INT_MAX, _c_double_p, _c_int, _c_int_p, _lib, _ref_int, _real_array


class SingularMatrixError(ValueError, np.linalg.LinAlgError):
    """A band factorization with a zero pivot: U(k, k) = 0, no unique
    solution.

    A ValueError, and numpy.linalg.LinAlgError as SciPy raises for a
    singular matrix.

    Examples
    --------
    >>> try:
    ...     solve_banded((0, 0), [[1.0, 0.0]], [1.0, 1.0])
    ... except SingularMatrixError as error:
    ...     print(error)
    solve_banded: singular matrix: U(2, 2) is zero
    """


class _Factors(NamedTuple):
    """What ``dgbsl_`` needs, as ``dgbfa_`` left it: abd (lda x n, Fortran order)
    and ipvt read-only views of immutable memory."""
    n: int
    ml: int
    mu: int
    lda: int
    abd: NDArray[np.float64]
    ipvt: NDArray[np.intc]
    zero_pivot: int


class BandLU:
    """LU factors of a band matrix (``dgbfa_``), ready to solve (``dgbsl_``).

    Build from a dense square matrix or a scipy.sparse matrix, from SciPy's
    banded layout with `from_banded`, or from a dict of diagonals with
    `from_diagonals`. The factors cannot be changed: the properties n, ml,
    mu, zero_pivot, abd and ipvt cannot be set, and the arrays abd and ipvt
    are views of immutable memory that NumPy cannot make writeable. Each
    solve checks anyway, in C, every size and pivot row that ``dgbsl_`` will
    index. A BandLU pickles and deep-copies; loading re-checks the factors
    and refuses any that ``dgbfa_`` could not have made.

    Parameters
    ----------
    matrix : array_like or scipy.sparse matrix
        A square matrix of real numbers, n >= 1; a sparse matrix is never
        made dense.
    ml, mu : int, optional
        The numbers of sub- and super-diagonals; found from the nonzero
        elements when not given.

    Raises
    ------
    TypeError
        The matrix does not hold real numbers, or ml or mu is not an
        integer.
    ValueError
        The matrix is not square, is empty or masked, has a nonzero element
        outside the band, or the band does not fit a C int.

    Examples
    --------
    >>> lu = BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
    >>> lu
    BandLU(n=4, ml=1, mu=1, zero_pivot=0)
    >>> [round(v * 13, 12) for v in lu.solve([1, 2, 3, 4])]
    [5.0, 4.0, 2.0, 25.0]
    >>> [round(v * 39, 12) for v in lu.solve([1, 2, 3, 4], transpose=True)]
    [23.0, 4.0, 14.0, 71.0]
    """

    __slots__ = ("_state",)

    def __init__(self, matrix: ArrayLike, ml: Optional[int] = None, mu: Optional[int] = None) -> None:
        routine = "BandLU"
        if _is_made(self):
            raise TypeError("BandLU: the factors are made once; make a new BandLU for another matrix")
        n, rows, cols, values = _nonzeros(matrix, routine)
        lower = int(max((rows - cols).max(initial=0), 0)) if ml is None else _c_int(ml, "ml", routine)
        upper = int(max((cols - rows).max(initial=0), 0)) if mu is None else _c_int(mu, "mu", routine)
        _check_band(n, lower, upper, routine)
        outside = np.nonzero((rows - cols > lower) | (cols - rows > upper))[0]
        if outside.size:
            i, j = int(rows[outside[0]]), int(cols[outside[0]])
            raise ValueError(f"BandLU: element ({i}, {j}) is nonzero but outside the band (ml {lower}, mu {upper})")
        storage, abd = _new_storage(n, lower, upper)
        # a(i, j) at abd(i - j + ml + mu, j), 0-based: every element at once.
        abd[rows - cols + lower + upper, cols] = values
        _publish(self, n, lower, upper, storage, abd)

    @classmethod
    def from_banded(cls, l_and_u: Tuple[int, int], ab: ArrayLike) -> "BandLU":
        """Factors a matrix given in scipy.linalg.solve_banded's layout.

        Parameters
        ----------
        l_and_u : (int, int)
            The numbers of sub- and super-diagonals, (l, u).
        ab : array_like
            l + u + 1 rows and n >= 1 columns, a[i, j] at ab[u + i - j, j];
            the slots that stand for no element of the matrix (the corners)
            are not read.

        Returns
        -------
        BandLU
            The factors.

        Raises
        ------
        TypeError
            (l, u) is not a pair of integers, or ab does not hold real
            numbers.
        ValueError
            ab's shape does not fit (l, u), l or u is negative, or ab is a
            masked array.

        Examples
        --------
        >>> ab = [[0, -1, -1], [2, 2, 2], [-1, -1, 0]]
        >>> [round(v, 12) for v in BandLU.from_banded((1, 1), ab).solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        routine = "BandLU.from_banded"
        lower, upper = _l_and_u(l_and_u, routine)
        band = _banded(_real_array(ab, routine, "ab", masked=False), lower, upper, routine)
        self = cls.__new__(cls)
        _factor_banded(self, band, lower, upper)
        return self

    @classmethod
    def from_diagonals(cls, diagonals: Mapping[int, Sequence[float]]) -> "BandLU":
        """Factors a matrix given by its diagonals.

        Parameters
        ----------
        diagonals : mapping of int to array_like
            offset -> values: 0 the main diagonal (n >= 1 values), +k the
            k-th super-diagonal (n - k values), -k the k-th sub-diagonal.

        Returns
        -------
        BandLU
            The factors.

        Raises
        ------
        TypeError
            An offset is not an integer, or values are not real numbers.
        ValueError
            The main diagonal is missing or empty, or a diagonal has the
            wrong number of values.

        Examples
        --------
        >>> lu = BandLU.from_diagonals({-1: [-1, -1], 0: [2, 2, 2], 1: [-1, -1]})
        >>> [round(v, 12) for v in lu.solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        routine = "BandLU.from_diagonals"
        if 0 not in diagonals:
            raise ValueError(f"{routine}: the main diagonal (offset 0) is missing")
        values = {_c_int(k, "offset", routine): _real_array(v, routine, f"diagonal {k}", masked=False)
                  for k, v in diagonals.items()}
        n = values[0].size
        if n == 0:
            raise ValueError(f"{routine}: the main diagonal is empty; a matrix needs at least one value")
        for k, v in values.items():
            if abs(k) >= n:
                raise ValueError(f"{routine}: offset {k} is outside a matrix of order {n}")
            if v.ndim != 1 or v.size != n - abs(k):
                raise ValueError(f"{routine}: diagonal {k} has {v.size} values, "
                                 f"a matrix of order {n} needs {n - abs(k)}")
        lower = max([-k for k in values] + [0])
        upper = max([k for k in values] + [0])
        _check_band(n, lower, upper, routine)
        storage, abd = _new_storage(n, lower, upper)
        for k, v in values.items():
            # Offset k = j - i lies in row ml + mu - k, columns max(k, 0) on.
            abd[lower + upper - k, max(k, 0):max(k, 0) + v.size] = v
        self = cls.__new__(cls)
        _publish(self, n, lower, upper, storage, abd)
        return self

    def __setattr__(self, name: str, value: object) -> NoReturn:
        raise AttributeError(f"BandLU is read-only: {name} cannot be set")

    def __delattr__(self, name: str) -> NoReturn:
        raise AttributeError(f"BandLU is read-only: {name} cannot be deleted")

    def __reduce__(self) -> Tuple[Any, Tuple[Any, ...]]:
        f = _state(self)
        return _restore, (f.n, f.ml, f.mu, f.abd, f.ipvt, f.zero_pivot)

    @property
    def n(self) -> int:
        """The order of the matrix."""
        return _state(self).n

    @property
    def ml(self) -> int:
        """The number of sub-diagonals."""
        return _state(self).ml

    @property
    def mu(self) -> int:
        """The number of super-diagonals."""
        return _state(self).mu

    @property
    def zero_pivot(self) -> int:
        """0, or the k (1-based) of the last zero pivot U(k, k)."""
        return _state(self).zero_pivot

    @property
    def abd(self) -> NDArray[np.float64]:
        """The factors in band storage, (2*ml + mu + 1) x n, Fortran order, read-only."""
        return _state(self).abd

    @property
    def ipvt(self) -> NDArray[np.intc]:
        """The pivot rows (1-based), read-only."""
        return _state(self).ipvt

    def __repr__(self) -> str:
        f = _state(self)
        return f"BandLU(n={f.n}, ml={f.ml}, mu={f.mu}, zero_pivot={f.zero_pivot})"

    def solve(self, b: ArrayLike, transpose: bool = False) -> NDArray[np.float64]:
        """Solves A x = b, or A' x = b.

        Parameters
        ----------
        b : array_like
            n values, or an array of n rows: each column (each vector along
            the first axis) is one right-hand side.
        transpose : bool, optional
            Solve A' x = b instead.

        Returns
        -------
        ndarray of float64
            x, a new array of b's shape.

        Raises
        ------
        SingularMatrixError
            A pivot is zero.
        TypeError
            b does not hold real numbers.
        ValueError
            b does not have n rows, or is a masked array.

        Examples
        --------
        >>> BandLU([[2, 0], [0, 4]]).solve([[2, 4], [4, 8]]).tolist()
        [[1.0, 2.0], [1.0, 2.0]]
        """
        routine = "BandLU.solve"
        f = _state(self)
        if f.zero_pivot:
            raise SingularMatrixError(f"{routine}: U({f.zero_pivot}, {f.zero_pivot}) is zero; "
                                      "the system has no unique solution")
        b_array = _real_array(b, routine, "b", masked=False)
        if b_array.ndim == 0 or b_array.shape[0] != f.n:
            raise ValueError(f"{routine}: the right-hand side has shape {b_array.shape}, "
                             f"the matrix is of order {f.n}")
        x = _columns_of(b_array)
        _solve_columns(f, x, 1 if transpose else 0)
        return x


# The one slot's descriptor, taken off the class: nothing outside this module
# can set or replace the factors, not even object.__setattr__.
_STATE = BandLU.__dict__["_state"]
del BandLU._state


def _is_made(lu: BandLU) -> bool:
    try:
        _STATE.__get__(lu, BandLU)
    except AttributeError:
        return False
    return True


def _state(lu: BandLU) -> _Factors:
    try:
        return _STATE.__get__(lu, BandLU)  # type: ignore[no-any-return]
    except AttributeError:
        raise ValueError("BandLU: this object was not made by a BandLU constructor and holds no factors") from None


def _new_storage(n: int, ml: int, mu: int) -> Tuple[bytes, NDArray[np.float64]]:
    """Zeroed band storage, (2*ml + mu + 1) x n in Fortran order: a new bytes
    object (mapped lazily when large: a 1 x 1 matrix with a leading
    dimension near 2^31 costs two pages) and a writable view of it. Only
    this module writes through the view, before the factors are published;
    the published arrays are views whose base is the immutable bytes."""
    lda = 2 * ml + mu + 1
    storage, flat = _writable_bytes(lda * n, ctypes.c_double)
    return storage, flat.reshape((lda, n), order="F")


def _writable_bytes(count: int, ctype: Any) -> Tuple[bytes, np.ndarray]:
    storage = bytes(count * ctypes.sizeof(ctype))
    address = ctypes.cast(ctypes.c_char_p(storage), ctypes.c_void_p).value
    return storage, np.ctypeslib.as_array((ctype * count).from_address(address))


def _publish(lu: BandLU, n: int, ml: int, mu: int, storage: bytes, abd: np.ndarray) -> None:
    """``dgbfa_`` on the band storage written through abd, then the factors set
    once."""
    pivots, ipvt = _writable_bytes(n, ctypes.c_int)
    info = ctypes.c_int(0)
    lda = 2 * ml + mu + 1
    _lib.dgbfa_(ctypes.cast(abd.ctypes.data, _c_double_p), _ref_int(lda), _ref_int(n), _ref_int(ml), _ref_int(mu),
                ctypes.cast(ipvt.ctypes.data, _c_int_p), ctypes.byref(info))
    _freeze(lu, n, ml, mu, storage, pivots, info.value)


def _freeze(lu: BandLU, n: int, ml: int, mu: int, storage: bytes, pivots: bytes, zero_pivot: int) -> None:
    """The factors set once, as read-only views of the immutable storage."""
    lda = 2 * ml + mu + 1
    _STATE.__set__(lu, _Factors(n, ml, mu, lda, np.frombuffer(storage, np.float64).reshape((lda, n), order="F"),
                                np.frombuffer(pivots, np.intc), zero_pivot))


def _first_bad_pivot(ipvt: np.ndarray, n: int, ml: int, steps: int) -> Optional[int]:
    """The first step K (1-based) of the first `steps` whose pivot row is not
    in K..min(n, K + ml), or None."""
    k = np.arange(1, steps + 1)
    bad = np.flatnonzero((ipvt[:steps] < k) | (ipvt[:steps] > np.minimum(n, k + ml)))
    return int(bad[0]) + 1 if bad.size else None


def _factor_banded(lu: BandLU, ab: np.ndarray, ml: int, mu: int) -> None:
    """From SciPy's layout: its row r is band storage's row ml + r; the
    corners it brings are cleared, so that the factors hold no stale values
    (the storage is zeroed: the fill-in rows are zero already)."""
    n = ab.shape[1]
    storage, abd = _new_storage(n, ml, mu)
    abd[ml:, :] = ab
    _clear_corners(abd, n, ml, mu)
    _publish(lu, n, ml, mu, storage, abd)


def _restore(n: object, ml: object, mu: object, abd: object, ipvt: object, zero_pivot: object) -> BandLU:
    """A pickled BandLU, checked as ``dgbfa_`` would have left it: the sizes,
    every pivot row, and zero_pivot against the diagonal of U."""
    routine = "BandLU (unpickled)"

    def refuse(what: str) -> NoReturn:
        raise ValueError(f"{routine}: the factors are not dgbfa_'s: {what}")

    n, ml, mu = (_c_int(v, name, routine) for v, name in ((n, "n"), (ml, "ml"), (mu, "mu")))
    zero_pivot = _c_int(zero_pivot, "zero_pivot", routine)
    if n < 1:
        refuse(f"n = {n}")
    _check_band(n, ml, mu, routine)
    lda = 2 * ml + mu + 1
    if not isinstance(abd, np.ndarray) or abd.dtype.kind != "f" or abd.dtype.itemsize != 8 or abd.shape != (lda, n):
        refuse(f"abd must be a float64 array of shape ({lda}, {n})")
    if not isinstance(ipvt, np.ndarray) or ipvt.dtype.kind not in "iu" or ipvt.shape != (n,):
        refuse(f"ipvt must be an integer array of shape ({n},)")
    step = _first_bad_pivot(ipvt, n, ml, n)  # IPVT(N) = N as well
    if step is not None:
        refuse(f"pivot row {int(ipvt[step - 1])} of step {step} is outside {step}..{min(n, step + ml)}")
    zeros = np.flatnonzero(abd[ml + mu] == 0)
    if zero_pivot != (int(zeros[-1]) + 1 if zeros.size else 0):
        refuse(f"zero_pivot = {zero_pivot} does not match the diagonal of U")
    storage, copy = _new_storage(n, ml, mu)
    copy[...] = abd
    pivots, pivot_copy = _writable_bytes(n, ctypes.c_int)
    pivot_copy[...] = ipvt
    lu = BandLU.__new__(BandLU)
    _freeze(lu, n, ml, mu, storage, pivots, zero_pivot)
    return lu


def _columns_of(b: np.ndarray) -> NDArray[np.float64]:
    """b as a new float64 array in Fortran order: every vector along the
    first axis is one column of n, contiguous."""
    return np.array(b, dtype=np.float64, order="F", copy=True)


def _solve_columns(f: _Factors, x: NDArray[np.float64], job: int) -> None:
    """Each column of x solved where it lies: by the compiled loop in one
    call where it is built (it checks the factors in C), else one ctypes call
    a column after the same checks here."""
    if _smoothers.COMPILED:
        _smoothers._compiled.solve_columns(f.abd, f.lda, f.n, f.ml, f.mu, f.ipvt, x, job)
        return
    if f.abd.shape != (f.lda, f.n) or f.ipvt.shape != (f.n,) or _first_bad_pivot(f.ipvt, f.n, f.ml, f.n - 1):
        raise ValueError("BandLU.solve: these are not the factors dgbfa_ made")
    lda, n, ml, mu, job_ref = _ref_int(f.lda), _ref_int(f.n), _ref_int(f.ml), _ref_int(f.mu), _ref_int(job)
    abd, ipvt = ctypes.cast(f.abd.ctypes.data, _c_double_p), ctypes.cast(f.ipvt.ctypes.data, _c_int_p)
    base, step = x.ctypes.data, f.n * 8
    for column in range(x.size // f.n):
        _lib.dgbsl_(abd, lda, n, ml, mu, ipvt, ctypes.cast(base + column * step, _c_double_p), job_ref)


def solve_banded(l_and_u: Tuple[int, int], ab: ArrayLike, b: ArrayLike, overwrite_ab: bool = False,
                 overwrite_b: bool = False, check_finite: bool = True) -> NDArray[Union[np.float32, np.float64]]:
    """Solves a x = b for a band matrix a, as scipy.linalg.solve_banded does.

    The factorization is LINPACK's (``dgbfa_``, ``dgbsl_``), in float64; the result
    has SciPy's type: float32 when ab and b are both float32 (or float16),
    float64 otherwise.

    Parameters
    ----------
    l_and_u : (int, int)
        The numbers of sub- and super-diagonals, (l, u).
    ab : array_like
        The matrix in SciPy's banded layout: l + u + 1 rows and n >= 1
        columns, a[i, j] at ab[u + i - j, j]; the corners are not read.
    b : array_like
        n values, or an array of n rows (each vector along the first axis one
        right-hand side).
    overwrite_ab, overwrite_b : bool, optional
        Accepted for SciPy's sake; neither array is ever changed.
    check_finite : bool, optional
        Refuse infinities and NaN in ab and b.

    Returns
    -------
    ndarray
        x, of b's shape.

    Raises
    ------
    SingularMatrixError
        A pivot is zero (also numpy.linalg.LinAlgError, as SciPy raises).
    TypeError
        (l, u) is not a pair of integers, or ab or b does not hold real
        numbers.
    ValueError
        The shapes do not fit, l or u is negative, an array is masked, or
        (with check_finite) not finite.

    Examples
    --------
    >>> solve_banded((1, 1), [[0, -1, -1], [2, 2, 2], [-1, -1, 0]], [1, 0, 1]).round(12).tolist()
    [1.0, 1.0, 1.0]
    """
    del overwrite_ab, overwrite_b
    routine = "solve_banded"
    lower, upper = _l_and_u(l_and_u, routine)
    ab_array = _real_array(ab, routine, "ab", masked=False)
    b_array = _real_array(b, routine, "b", masked=False)
    band = _banded(ab_array, lower, upper, routine)
    n = band.shape[1]
    if b_array.ndim == 0 or b_array.shape[0] != n:
        raise ValueError(f"{routine}: ab has {n} columns, b has {b_array.shape[0] if b_array.ndim else 'no'} rows")
    x = _columns_of(b_array)
    if _smoothers.COMPILED:  # the finite check made while the compiled call copies
        info = _smoothers._compiled.solve_banded(band, lower, upper, x, check_finite)
    else:
        if check_finite:
            for name, array in (("ab", ab_array), ("b", b_array)):
                if array.dtype.kind == "f" and not np.isfinite(array).all():
                    raise ValueError(f"{routine}: {name} must contain only finite numbers")
        lu = BandLU.__new__(BandLU)
        _factor_banded(lu, band, lower, upper)
        info = _state(lu).zero_pivot
        if not info:
            _solve_columns(_state(lu), x, 0)
    if info:
        raise SingularMatrixError(f"{routine}: singular matrix: U({info}, {info}) is zero")
    single = all(a.dtype.kind == "f" and a.dtype.itemsize <= 4 for a in (ab_array, b_array))
    return x.astype(np.float32) if single else x


def _banded(ab: np.ndarray, ml: int, mu: int, routine: str) -> np.ndarray:
    if ab.ndim != 2 or ab.shape[0] != ml + mu + 1 or ab.shape[1] == 0:
        raise ValueError(f"{routine}: ab has shape {ab.shape}; (l, u) = ({ml}, {mu}) needs "
                         f"{ml + mu + 1} rows and at least one column")
    _check_band(ab.shape[1], ml, mu, routine)
    return ab


def _l_and_u(l_and_u: object, routine: str) -> Tuple[int, int]:
    try:
        lower, upper = l_and_u  # type: ignore[misc]
    except (TypeError, ValueError):
        raise TypeError(f"{routine}: (l, u) must be a pair of integers") from None
    lower, upper = _c_int(lower, "l", routine), _c_int(upper, "u", routine)
    if lower < 0 or upper < 0:
        raise ValueError(f"{routine}: l and u must not be negative, got ({lower}, {upper})")
    return lower, upper


def _nonzeros(matrix: object, routine: str) -> Tuple[int, np.ndarray, np.ndarray, np.ndarray]:
    """n and the nonzero elements (rows, columns, values) of a square matrix,
    dense or scipy.sparse (never made dense)."""
    if hasattr(matrix, "tocoo") and hasattr(matrix, "nnz"):  # scipy.sparse, without importing SciPy
        coo: Any = matrix.tocoo()  # type: ignore[attr-defined]
        coo.sum_duplicates()
        if coo.dtype.kind not in "biuf":
            raise TypeError(f"{routine}: the matrix must hold real numbers, got dtype {coo.dtype}")
        shape = coo.shape
        keep = coo.data != 0
        rows, cols, values = coo.row[keep], coo.col[keep], coo.data[keep]
    else:
        a = _real_array(matrix, routine, "the matrix", masked=False)
        shape = a.shape
        if a.ndim == 2:
            rows, cols = np.nonzero(a)
            values = a[rows, cols]
    if len(shape) != 2 or shape[0] != shape[1] or shape[0] == 0:
        raise ValueError(f"{routine}: the matrix must be square and not empty, got shape {tuple(shape)}")
    return int(shape[0]), rows.astype(np.int64), cols.astype(np.int64), values.astype(np.float64)


def _clear_corners(abd: np.ndarray, n: int, ml: int, mu: int) -> None:
    """Zeroes the band rows' slots that stand for no element of the matrix:
    super-diagonal k's first k columns, sub-diagonal k's last k."""
    for k in range(1, min(mu, n - 1) + 1):
        abd[ml + mu - k, :k] = 0.0
    for k in range(1, min(ml, n - 1) + 1):
        abd[ml + mu + k, n - k:] = 0.0


def _check_band(n: int, ml: int, mu: int, routine: str) -> None:
    """What ``dgbfa_`` refuses, refused first and in its order: ML, MU, then LDA."""
    if ml < 0:
        raise ValueError(f"{routine}: ml must not be negative, got {ml}")
    if mu < 0:
        raise ValueError(f"{routine}: mu must not be negative, got {mu}")
    if 2 * ml + mu + 1 > INT_MAX:
        raise ValueError(f"{routine}: the leading dimension 2*ml + mu + 1 = {2 * ml + mu + 1} does not fit a C int")
    if (2 * ml + mu + 1) * n > 2**62:
        raise ValueError(f"{routine}: band storage of {2 * ml + mu + 1} x {n} values is too large")
