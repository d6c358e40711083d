"""varnex from Python: exact resistant smoothing and band linear systems.

Standard library only (ctypes). The smoothing routines work in place on any
writable, contiguous one-dimensional buffer of float32 values:
``array.array('f')``, a NumPy ``float32`` array (no copy), a ctypes array.
The library's results come back bit for bit.

>>> from array import array
>>> x = array('f', [4, 1, 3, 8, 2, 2, 9, 5])
>>> smooth(x, 2)
>>> [round(v, 6) for v in x]
[3.0, 3.038086, 3.145996, 3.387695, 3.774902, 4.231934, 4.650879, 5.0]

The shared library is looked for, in this order: the file named by the
VARNEX_LIBRARY environment variable; libvarnex.so.1 next to this module; the
install tree this module belongs to; the system's search for libvarnex.so.1.
"""
import ctypes
import ctypes.util
import os

__all__ = ["amed3", "med3r", "split", "hann", "smooth", "BandLU", "library_path"]

_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_float_p = ctypes.POINTER(ctypes.c_float)
_c_double_p = ctypes.POINTER(ctypes.c_double)
_SONAME = "libvarnex.so.1"


def _candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    env = os.environ.get("VARNEX_LIBRARY")
    if env:
        yield "VARNEX_LIBRARY", env
    yield "next to the module", os.path.join(here, _SONAME)
    # <prefix>/lib/python3/dist-packages/varnex -> <prefix>/lib[/<multiarch>]
    lib = os.path.normpath(os.path.join(here, "..", "..", ".."))
    yield "install tree", os.path.join(lib, _SONAME)
    for entry in sorted(os.listdir(lib)) if os.path.isdir(lib) else []:
        if entry.endswith("-linux-gnu"):
            yield "install tree", os.path.join(lib, entry, _SONAME)
    yield "system search", ctypes.util.find_library("varnex") or _SONAME


def _load():
    tried = []
    for where, path in _candidates():
        if where != "system search" and not os.path.exists(path):
            tried.append(f"{where}: {path} (no such file)")
            continue
        try:
            return ctypes.CDLL(path), path
        except OSError as error:
            tried.append(f"{where}: {path} ({error})")
    raise ImportError("varnex: cannot load the shared library. Looked at:\n  " + "\n  ".join(tried) +
                      "\nSet VARNEX_LIBRARY to the path of libvarnex.so.1.")


_lib, library_path = _load()
_lib.amed3_.restype = ctypes.c_float
_lib.amed3_.argtypes = [_c_float_p] * 3
_lib.med3r_.argtypes = [_c_int_p, _c_float_p, _c_int_p, _c_float_p]
_lib.split_.argtypes = [_c_int_p, _c_float_p, _c_float_p, _c_int_p, _c_float_p]
_lib.hann_.argtypes = [_c_int_p, _c_float_p, _c_float_p]
_lib.smooth_.argtypes = [_c_int_p, _c_float_p, _c_int_p, _c_float_p, _c_int_p, _c_float_p]
_lib.dgbfa_.argtypes = [_c_double_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p]
_lib.dgbsl_.argtypes = [_c_double_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_int_p, _c_double_p, _c_int_p]


def _int(value):
    return ctypes.byref(ctypes.c_int(value))


def _series(x, routine, minimum=0):
    """A ctypes view of x's float32 buffer, shared, not copied."""
    try:
        view = memoryview(x)
    except TypeError:
        raise ValueError(f"{routine}: expected a writable buffer of float32 values (array('f'), NumPy float32), "
                         f"got {type(x).__name__}") from None
    with view:
        if view.format not in ("f", "<f", "=f") or view.itemsize != 4:
            raise ValueError(f"{routine}: expected float32 values, got buffer format {view.format!r}")
        if view.ndim != 1 or not view.c_contiguous:
            raise ValueError(f"{routine}: expected a contiguous one-dimensional series")
        if view.readonly:
            raise ValueError(f"{routine}: the series is read-only; it is smoothed in place")
        n = view.shape[0]
    if n < minimum:
        raise ValueError(f"{routine}: needs at least {minimum} values, got {n}")
    if n >= 2 ** 31:
        raise ValueError(f"{routine}: {n} values is more than the library's INTEGER can count")
    if n == 0:
        return 0, (ctypes.c_float * 1)()
    return n, (ctypes.c_float * n).from_buffer(x)


def amed3(a, b, c):
    """The median of three float32 values.

    >>> amed3(3, 1, 2)
    2.0
    >>> amed3(float("nan"), 1, 1)
    nan
    """
    fa, fb, fc = ctypes.c_float(a), ctypes.c_float(b), ctypes.c_float(c)
    return _lib.amed3_(ctypes.byref(fa), ctypes.byref(fb), ctypes.byref(fc))


def med3r(x, maxit=10):
    """Running medians of three, repeated until the series settles (at most
    maxit passes), then the two end values; in place, at least 3 values.

    >>> from array import array
    >>> x = array('f', [5, 1, 2, 3, 10])
    >>> med3r(x)
    >>> list(x)
    [2.0, 2.0, 2.0, 3.0, 5.0]
    """
    n, view = _series(x, "med3r", 3)
    work = (ctypes.c_float * n)()
    _lib.med3r_(_int(n), view, _int(int(maxit)), work)


def split(x):
    """Splits the two-point plateaus (peaks and valleys) in place and returns
    the marks: a list with 1 at each position I where I, I+1 was split.

    >>> from array import array
    >>> x = array('f', [1, 2, 3, 7, 7, 3, 2, 1])
    >>> split(x)
    [0, 0, 0, 1, 0, 0, 0]
    >>> list(x)
    [1.0, 2.0, 3.0, 5.0, 5.0, 3.0, 2.0, 1.0]
    """
    n, view = _series(x, "split")
    steps = max(n - 1, 1)
    y, d, iflag = (ctypes.c_float * max(n, 1))(), (ctypes.c_float * steps)(), (ctypes.c_int * steps)()
    _lib.split_(_int(n), view, y, iflag, d)
    return list(iflag[: max(n - 1, 0)])


def hann(x):
    """One pass of hanning (weights 1/4, 1/2, 1/4) on the interior, in place.

    >>> from array import array
    >>> x = array('f', [1, 2, 4, 8, 16])
    >>> hann(x)
    >>> list(x)
    [1.0, 2.25, 4.5, 9.0, 16.0]
    """
    n, view = _series(x, "hann")
    work = (ctypes.c_float * max(n, 1))()
    _lib.hann_(_int(n), view, work)


def smooth(x, niter):
    """The compound smoother, in place: niter iterations of running medians,
    two splittings and three hannings, then one pass of running medians.
    At least 3 values.

    >>> from array import array
    >>> x = array('f', [1, 2, 3, 20, 5, 6, 7])
    >>> smooth(x, 1)
    >>> list(x)
    [1.0, 2.109375, 3.328125, 4.53125, 5.421875, 5.859375, 6.0]
    """
    n, view = _series(x, "smooth", 3)
    w, d, iflag = (ctypes.c_float * n)(), (ctypes.c_float * (n - 1))(), (ctypes.c_int * (n - 1))()
    _lib.smooth_(_int(n), view, _int(int(niter)), w, iflag, d)


_INT_MAX = 2**31 - 1


def _check_band(ml, mu):
    """The conditions dgbfa_ refuses, in its order: ML, MU, then LDA."""
    if ml < 0:
        raise ValueError(f"BandLU: ml must not be negative, got {ml}")
    if mu < 0:
        raise ValueError(f"BandLU: mu must not be negative, got {mu}")
    if 2 * ml + mu + 1 > _INT_MAX:
        raise ValueError(f"BandLU: the leading dimension 2*ml + mu + 1 = {2 * ml + mu + 1} does not fit a C int")


class BandLU:
    """LU factors of a band matrix, for any number of solves.

    Build from a dense square matrix (a sequence of rows; ml and mu are found
    from its nonzeros unless given) or from diagonals with
    BandLU.from_diagonals. zero_pivot is 0, or the 1-based index K of the last
    zero U(K, K), and then solve() refuses.

    >>> lu = BandLU([[1, 2, 0, 0], [4, 1, 1, 0], [0, 2, 3, 1], [0, 0, 1, 2]])
    >>> (lu.n, lu.ml, lu.mu, lu.zero_pivot)
    (4, 1, 1, 0)
    >>> [round(v * 13, 12) for v in lu.solve([1, 2, 3, 4])]
    [5.0, 4.0, 2.0, 25.0]
    >>> [round(v * 39, 12) for v in lu.solve([1, 2, 3, 4], transpose=True)]
    [23.0, 4.0, 14.0, 71.0]
    """

    def __init__(self, dense, ml=None, mu=None):
        rows = [list(map(float, row)) for row in dense]
        n = len(rows)
        if n == 0 or any(len(row) != n for row in rows):
            raise ValueError(f"BandLU: the matrix must be square and not empty, got {n} rows of lengths "
                             f"{sorted({len(row) for row in rows})}")
        nonzero = [(i, j) for i in range(n) for j in range(n) if rows[i][j] != 0.0]
        lower = max([i - j for i, j in nonzero] + [0]) if ml is None else ml
        upper = max([j - i for i, j in nonzero] + [0]) if mu is None else mu
        _check_band(lower, upper)
        for i, j in nonzero:
            if i - j > lower or j - i > upper:
                raise ValueError(f"BandLU: element ({i}, {j}) is nonzero but outside the band "
                                 f"(ml {lower}, mu {upper})")
        self._setup(n, lower, upper, lambda i, j: rows[i][j])

    @classmethod
    def from_diagonals(cls, diagonals):
        """From a dict offset -> values: 0 the main diagonal, +k the k-th
        super-diagonal (n - k values), -k the k-th sub-diagonal.

        >>> lu = BandLU.from_diagonals({-1: [-1, -1], 0: [2, 2, 2], 1: [-1, -1]})
        >>> [round(v, 12) for v in lu.solve([1, 0, 1])]
        [1.0, 1.0, 1.0]
        """
        if 0 not in diagonals:
            raise ValueError("BandLU.from_diagonals: the main diagonal (offset 0) is missing")
        n = len(diagonals[0])
        for k, values in diagonals.items():
            if len(values) != n - abs(k):
                raise ValueError(f"BandLU.from_diagonals: diagonal {k} has {len(values)} values, "
                                 f"a matrix of order {n} needs {n - abs(k)}")
        self = cls.__new__(cls)
        lower = max([-k for k in diagonals] + [0])
        upper = max([k for k in diagonals] + [0])
        self._setup(n, lower, upper,
                    lambda i, j: float(diagonals[j - i][min(i, j)]) if (j - i) in diagonals else 0.0)
        return self

    def _setup(self, n, ml, mu, element):
        _check_band(ml, mu)
        self.n, self.ml, self.mu = n, ml, mu
        self._lda = 2 * ml + mu + 1
        m = ml + mu + 1
        self._abd = (ctypes.c_double * (self._lda * n))()
        for j in range(n):
            for i in range(max(0, j - mu), min(n, j + ml + 1)):
                self._abd[(i - j + m - 1) + j * self._lda] = element(i, j)
        self._ipvt = (ctypes.c_int * n)()
        info = ctypes.c_int(0)
        _lib.dgbfa_(self._abd, _int(self._lda), _int(n), _int(ml), _int(mu), self._ipvt, ctypes.byref(info))
        self.zero_pivot = info.value

    def solve(self, b, transpose=False):
        """Solves A x = b (or A' x = b) and returns x as an array('d')."""
        from array import array
        if self.zero_pivot:
            raise ZeroDivisionError(f"BandLU.solve: U({self.zero_pivot}, {self.zero_pivot}) is zero; "
                                    "the system has no unique solution")
        x = array("d", b)
        if len(x) != self.n:
            raise ValueError(f"BandLU.solve: right-hand side has {len(x)} values, the matrix is of order {self.n}")
        view = (ctypes.c_double * self.n).from_buffer(x)
        _lib.dgbsl_(self._abd, _int(self._lda), _int(self.n), _int(self.ml), _int(self.mu), self._ipvt, view,
                    _int(1 if transpose else 0))
        return x
