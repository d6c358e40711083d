"""Loading libvarnex.so.1 (in the order the package's docstring gives), the
C types of its routines, and the checks of arguments that every routine
shares."""
from __future__ import annotations

import ctypes
import ctypes.util
import operator
import os

import numpy as np
from numpy.typing import ArrayLike

_SONAME = "libvarnex.so.1"
INT_MAX = 2**31 - 1
_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_float_p = ctypes.POINTER(ctypes.c_float)
_c_double_p = ctypes.POINTER(ctypes.c_double)


def _candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    env = os.environ.get("VARNEX_LIBRARY")
    if env:
        yield "VARNEX_LIBRARY", env
    yield "next to the module", os.path.join(here, _SONAME)
    # <prefix>/lib/python3.X/dist-packages/varnex -> <prefix>/lib[/<multiarch>]
    lib = os.path.normpath(os.path.join(here, "..", "..", ".."))
    yield "install tree", os.path.join(lib, _SONAME)
    for entry in sorted(os.listdir(lib)) if os.path.isdir(lib) else []:
        if entry.endswith("-linux-gnu"):
            yield "install tree", os.path.join(lib, entry, _SONAME)
    yield "system search", ctypes.util.find_library("varnex") or _SONAME


_ROUTINES = ("amed3_", "med3r_", "split_", "hann_", "smooth_", "dgbfa_", "dgbsl_", "daxpy_", "ddot_", "dscal_",
             "idamax_")


def _missing_routines(library: ctypes.CDLL) -> list:
    return [name for name in _ROUTINES if not hasattr(library, name)]


def _load():
    tried = []
    for where, path in _candidates():
        if where == "VARNEX_LIBRARY" and not os.path.exists(path):
            raise ImportError(f"varnex: VARNEX_LIBRARY names {path}, which does not exist")
        if where != "system search" and not os.path.exists(path):
            tried.append(f"{where}: {path} (no such file)")
            continue
        try:
            library = ctypes.CDLL(path)
        except OSError as error:
            if where == "VARNEX_LIBRARY":  # asked for by name: no other library instead
                raise ImportError(f"varnex: VARNEX_LIBRARY names {path}, which does not load ({error})") from None
            tried.append(f"{where}: {path} ({error})")
            continue
        missing = _missing_routines(library)
        if not missing:
            return library, path
        why = f"which loads but is not varnex: it has no {', '.join(missing)}"
        if where == "VARNEX_LIBRARY":
            raise ImportError(f"varnex: VARNEX_LIBRARY names {path}, {why}")
        tried.append(f"{where}: {path} ({why})")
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


def _c_int(value: object, name: str, routine: str) -> int:
    """An argument for a C int: an integer (not a bool or a float) in range."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{routine}: {name} must be an integer, got {type(value).__name__}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{routine}: {name} must be an integer, got {type(value).__name__}") from None
    if not -INT_MAX - 1 <= number <= INT_MAX:
        raise ValueError(f"{routine}: {name} = {number} is outside the range of a C int")
    return number


def _ref_int(value: int):
    return ctypes.byref(ctypes.c_int(value))


def _ptr(array: np.ndarray, ctype):
    return array.ctypes.data_as(ctypes.POINTER(ctype))


def _real_array(x: ArrayLike, routine: str, name: str = "x", masked: bool = True) -> np.ndarray:
    """x as a NumPy array of a real dtype (bool, integer or floating). With
    masked=False a masked array is refused: the band routines cannot leave
    values out, and would otherwise use the values under the mask."""
    if not masked and isinstance(x, np.ma.MaskedArray):
        raise ValueError(f"{routine}: {name} is a masked array, whose masked values a band system cannot leave "
                         "out; fill them first (numpy.ma.filled)")
    try:
        array = np.asarray(x)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{routine}: {name} must be an array of real numbers ({error})") from None
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{routine}: {name} must hold real numbers, got dtype {array.dtype}")
    return array
