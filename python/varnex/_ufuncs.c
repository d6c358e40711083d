/*
 * varnex._ufuncs: the loops below the Python face. The smoothers are NumPy
 * generalized ufuncs and the median of three an elementwise ufunc, so that
 * NumPy itself brings axis=, axes=, out=, broadcasting and __array_ufunc__,
 * and runs the loops with the GIL released. Every value is computed by the
 * exported routines of the libvarnex.so.1 the package loaded (their
 * addresses are handed to bind()); nothing here repeats their arithmetic.
 *
 * Each smoother's signature is (n),(n),(),()->(n) [,(n) marks for split]:
 *   x      the series, float32 or float64 (converted to float32 in the loop)
 *   skip   bool; true leaves the value out (a masked value); a zero-strided
 *          false (numpy.broadcast_to(False, ...)) costs nothing
 *   count  int; MAXIT or NITER, ignored by hann and split
 *   omit   int; nonzero leaves every NaN out as well
 *   y      the result, in x's type: float64 out holds the float32 results
 * The values left out keep their places and their input values; the others
 * are smoothed as one series laid end to end. split's marks have one slot
 * per value, the last always 0 (the Python side drops it).
 *
 * For the band type: solve_columns runs dgbsl_ over the columns of a
 * right-hand side, the GIL released, after checking everything that dgbsl_
 * will index (sizes, the leading dimension, every pivot row), whatever the
 * caller hands in; solve_banded lays SciPy's banded layout out as band
 * storage, factors it and solves, in one call.
 *
 * The library may raise IEEE flags on valid input (a comparison with a
 * NaN); NumPy would report them after the loop, so the flags are restored
 * around the calls. Only a float64 value too large for float32 is reported,
 * as an overflow, which is what a cast to float32 reports.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <fenv.h>
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "varnex.h"

typedef float amed3_fn(const float *, const float *, const float *);
typedef void med3r_fn(const int *, float *, const int *, float *);
typedef void split_fn(const int *, float *, float *, int *, float *);
typedef void hann_fn(const int *, float *, float *);
typedef void smooth_fn(const int *, float *, const int *, float *, int *, float *);
typedef void dgbfa_fn(double *, const int *, const int *, const int *, const int *, int *, int *);
typedef void dgbsl_fn(const double *, const int *, const int *, const int *, const int *, const int *, double *,
                      const int *);
_Static_assert(__builtin_types_compatible_p(amed3_fn *, __typeof__(&amed3_)), "amed3_ changed");
_Static_assert(__builtin_types_compatible_p(med3r_fn *, __typeof__(&med3r_)), "med3r_ changed");
_Static_assert(__builtin_types_compatible_p(split_fn *, __typeof__(&split_)), "split_ changed");
_Static_assert(__builtin_types_compatible_p(hann_fn *, __typeof__(&hann_)), "hann_ changed");
_Static_assert(__builtin_types_compatible_p(smooth_fn *, __typeof__(&smooth_)), "smooth_ changed");
_Static_assert(__builtin_types_compatible_p(dgbfa_fn *, __typeof__(&dgbfa_)), "dgbfa_ changed");
_Static_assert(__builtin_types_compatible_p(dgbsl_fn *, __typeof__(&dgbsl_)), "dgbsl_ changed");

/* Set once by bind(), under the GIL, before any ufunc exists. */
static struct {
    amed3_fn *amed3;
    med3r_fn *med3r;
    split_fn *split;
    hann_fn *hann;
    smooth_fn *smooth;
    dgbfa_fn *dgbfa;
    dgbsl_fn *dgbsl;
} library;

enum routine { MED3R, HANN, SMOOTH, SPLIT };

struct loop_kind {
    enum routine routine;
    int wide; /* float64 operands */
};

/* Scratch for one loop call: the series being smoothed and the routines'
 * work arrays, each of n elements, in one block. */
struct scratch {
    float *series, *w, *d;
    int *iflag, *marks;
    npy_intp *kept;
};

static int scratch_make(struct scratch *s, npy_intp n, void **block)
{
    size_t count = n > 0 ? (size_t)n : 1;
    size_t floats = 3 * count * sizeof(float), ints = 2 * count * sizeof(int);
    *block = malloc(floats + ints + count * sizeof(npy_intp) + sizeof(npy_intp));
    if (*block == NULL)
        return -1;
    char *p = *block;
    s->series = (float *)p;
    s->w = s->series + count;
    s->d = s->w + count;
    s->iflag = (int *)(p + floats);
    s->marks = s->iflag + count;
    /* npy_intp alignment after the floats and ints */
    uintptr_t at = (uintptr_t)(p + floats + ints);
    at = (at + sizeof(npy_intp) - 1) / sizeof(npy_intp) * sizeof(npy_intp);
    s->kept = (npy_intp *)at;
    return 0;
}

static void call_routine(enum routine routine, int n, float *series, int count, const struct scratch *s)
{
    switch (routine) {
    case MED3R:
        library.med3r(&n, series, &count, s->w);
        break;
    case HANN:
        library.hann(&n, series, s->w);
        break;
    case SMOOTH:
        library.smooth(&n, series, &count, s->w, s->iflag, s->d);
        break;
    case SPLIT:
        /* Y, a copy of the split series, goes to the work array. */
        library.split(&n, series, s->w, s->marks, s->d);
        break;
    }
}

/* A float64 value as the float32 the library works on; *overflow set when a
 * finite value became infinite. */
static inline float narrow(double v, int *overflow)
{
    float f = (float)v;
    *overflow |= isinf(f) && !isinf(v);
    return f;
}

static void memory_error(void)
{
    NPY_ALLOW_C_API_DEF
    NPY_ALLOW_C_API
    PyErr_NoMemory();
    NPY_DISABLE_C_API
}

static void smoother_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    const struct loop_kind *kind = data;
    const int marks_out = kind->routine == SPLIT;
    const int operands = marks_out ? 6 : 5;
    const npy_intp outer = dimensions[0], n = dimensions[1];
    const npy_intp sx = steps[operands], sk = steps[operands + 1], sy = steps[operands + 2];
    const npy_intp sm = marks_out ? steps[operands + 3] : 0;
    const npy_intp value_size = kind->wide ? sizeof(double) : sizeof(float);
    struct scratch s;
    void *block;
    if (scratch_make(&s, n, &block) != 0) {
        memory_error();
        return;
    }
    fexcept_t flags;
    fegetexceptflag(&flags, FE_ALL_EXCEPT);
    int overflow = 0;
    for (npy_intp i = 0; i < outer; ++i) {
        const char *x = args[0] + i * steps[0];
        const char *skip = args[1] + i * steps[1];
        const int count = *(const int *)(args[2] + i * steps[2]);
        const int omit = *(const int *)(args[3] + i * steps[3]);
        char *y = args[4] + i * steps[4];
        int *marks = marks_out ? (int *)(args[5] + i * steps[5]) : NULL;
        const int masked = n > 0 && (sk != 0 || *(const npy_bool *)skip);

        /* The series to smooth: in place in y where y is a contiguous
         * float32 row and nothing is left out (x may be y itself). */
        float *series = s.series;
        npy_intp kept = 0;
        if (!masked && !omit) {
            if (!kind->wide && sy == (npy_intp)sizeof(float))
                series = (float *)y;
            if (kind->wide)
                for (npy_intp j = 0; j < n; ++j)
                    series[j] = narrow(*(const double *)(x + j * sx), &overflow);
            else if (sx == (npy_intp)sizeof(float))
                memmove(series, x, (size_t)n * sizeof(float));
            else
                for (npy_intp j = 0; j < n; ++j)
                    series[j] = *(const float *)(x + j * sx);
            kept = n;
        } else {
            for (npy_intp j = 0; j < n; ++j) {
                if (masked && *(const npy_bool *)(skip + j * sk))
                    continue;  /* left out, and not even converted */
                float v = kind->wide ? narrow(*(const double *)(x + j * sx), &overflow) : *(const float *)(x + j * sx);
                if (omit && isnan(v))
                    continue;
                s.series[kept] = v;
                s.kept[kept++] = j;
            }
        }

        call_routine(kind->routine, (int)kept, series, count, &s);

        if (kept == n) {
            if (kind->wide)
                for (npy_intp j = 0; j < n; ++j)
                    *(double *)(y + j * sy) = series[j];
            else if (series != (float *)y)
                for (npy_intp j = 0; j < n; ++j)
                    *(float *)(y + j * sy) = series[j];
            if (marks_out)
                for (npy_intp j = 0; j < n; ++j)
                    *(int *)((char *)marks + j * sm) = j + 1 < n ? s.marks[j] : 0;
        } else {
            /* Left-out values keep their input; x and y may overlap, so the
             * copy comes first, and every kept value was read already. */
            if (x != y || sx != sy)
                for (npy_intp j = 0; j < n; ++j)
                    memmove(y + j * sy, x + j * sx, (size_t)value_size);
            for (npy_intp t = 0; t < kept; ++t) {
                char *at = y + s.kept[t] * sy;
                if (kind->wide)
                    *(double *)at = s.series[t];
                else
                    *(float *)at = s.series[t];
            }
            if (marks_out) {
                /* A step between kept values is marked at the value it
                 * starts from; a step from a left-out value is 0. */
                for (npy_intp j = 0; j < n; ++j)
                    *(int *)((char *)marks + j * sm) = 0;
                for (npy_intp t = 0; t + 1 < kept; ++t)
                    *(int *)((char *)marks + s.kept[t] * sm) = s.marks[t];
            }
        }
    }
    fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (overflow)
        feraiseexcept(FE_OVERFLOW);
    free(block);
}

static void amed3_loop_float(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    (void)data;
    fexcept_t flags;
    fegetexceptflag(&flags, FE_ALL_EXCEPT);
    for (npy_intp i = 0; i < dimensions[0]; ++i)
        *(float *)(args[3] + i * steps[3]) = library.amed3((const float *)(args[0] + i * steps[0]),
                                                           (const float *)(args[1] + i * steps[1]),
                                                           (const float *)(args[2] + i * steps[2]));
    fesetexceptflag(&flags, FE_ALL_EXCEPT);
}

static void amed3_loop_double(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data)
{
    (void)data;
    fexcept_t flags;
    fegetexceptflag(&flags, FE_ALL_EXCEPT);
    int overflow = 0;
    for (npy_intp i = 0; i < dimensions[0]; ++i) {
        float a = narrow(*(const double *)(args[0] + i * steps[0]), &overflow);
        float b = narrow(*(const double *)(args[1] + i * steps[1]), &overflow);
        float c = narrow(*(const double *)(args[2] + i * steps[2]), &overflow);
        *(double *)(args[3] + i * steps[3]) = library.amed3(&a, &b, &c);
    }
    fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (overflow)
        feraiseexcept(FE_OVERFLOW);
}

static PyUFuncGenericFunction smoother_loops[] = {smoother_loop, smoother_loop};
static struct loop_kind kinds[4][2] = {
    {{MED3R, 0}, {MED3R, 1}}, {{HANN, 0}, {HANN, 1}}, {{SMOOTH, 0}, {SMOOTH, 1}}, {{SPLIT, 0}, {SPLIT, 1}}};
static void *smoother_data[4][2] = {
    {&kinds[0][0], &kinds[0][1]}, {&kinds[1][0], &kinds[1][1]},
    {&kinds[2][0], &kinds[2][1]}, {&kinds[3][0], &kinds[3][1]}};
static char smoother_types[] = {NPY_FLOAT, NPY_BOOL, NPY_INT, NPY_INT, NPY_FLOAT,
                                NPY_DOUBLE, NPY_BOOL, NPY_INT, NPY_INT, NPY_DOUBLE};
static char split_types[] = {NPY_FLOAT, NPY_BOOL, NPY_INT, NPY_INT, NPY_FLOAT, NPY_INT,
                             NPY_DOUBLE, NPY_BOOL, NPY_INT, NPY_INT, NPY_DOUBLE, NPY_INT};
static PyUFuncGenericFunction amed3_loops[] = {amed3_loop_float, amed3_loop_double};
static void *amed3_data[] = {NULL, NULL};
static char amed3_types[] = {NPY_FLOAT, NPY_FLOAT, NPY_FLOAT, NPY_FLOAT, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};

static int add(PyObject *ufuncs, const char *name, PyObject *ufunc)
{
    if (ufunc == NULL)
        return -1;
    int failed = PyDict_SetItemString(ufuncs, name, ufunc);
    Py_DECREF(ufunc);
    return failed;
}

static PyObject *address(PyObject *addresses, const char *name, void **out)
{
    PyObject *value = PyDict_GetItemString(addresses, name); /* borrowed */
    if (value == NULL)
        return PyErr_Format(PyExc_KeyError, "bind: no address for %s", name);
    void *pointer = PyLong_AsVoidPtr(value);
    if (pointer == NULL) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_ValueError, "bind: the address of %s is NULL", name);
        return NULL;
    }
    *out = pointer;
    return value;
}

PyDoc_STRVAR(bind_doc,
             "bind(addresses) -> dict of ufuncs\n\n"
             "addresses maps amed3_, med3r_, split_, hann_, smooth_, dgbfa_ and dgbsl_ to the addresses of the\n"
             "loaded library's routines; returns the ufuncs med3r, hann, smooth, split and amed3.\n"
             "A second call must give the same addresses.");

static PyObject *bind(PyObject *self, PyObject *addresses)
{
    (void)self;
    if (!PyDict_Check(addresses))
        return PyErr_Format(PyExc_TypeError, "bind: addresses must be a dict");
    void *found[7];
    static const char *names[7] = {"amed3_", "med3r_", "split_", "hann_", "smooth_", "dgbfa_", "dgbsl_"};
    for (int k = 0; k < 7; ++k)
        if (address(addresses, names[k], &found[k]) == NULL)
            return NULL;
    static void *bound[7];
    if (bound[0] != NULL && memcmp(bound, found, sizeof found) != 0)
        return PyErr_Format(PyExc_RuntimeError, "bind: the loops are bound to another library already");
    memcpy(bound, found, sizeof found);
    /* Object to function pointers, as from dlsym: by their representation. */
    _Static_assert(sizeof(void *) == sizeof(amed3_fn *), "function pointers are not data pointers");
    memcpy(&library.amed3, &found[0], sizeof library.amed3);
    memcpy(&library.med3r, &found[1], sizeof library.med3r);
    memcpy(&library.split, &found[2], sizeof library.split);
    memcpy(&library.hann, &found[3], sizeof library.hann);
    memcpy(&library.smooth, &found[4], sizeof library.smooth);
    memcpy(&library.dgbfa, &found[5], sizeof library.dgbfa);
    memcpy(&library.dgbsl, &found[6], sizeof library.dgbsl);

    PyObject *ufuncs = PyDict_New();
    if (ufuncs == NULL)
        return NULL;
    static const char *smoothers[3] = {"med3r", "hann", "smooth"};
    for (int k = 0; k < 3; ++k)
        if (add(ufuncs, smoothers[k],
                PyUFunc_FromFuncAndDataAndSignature(smoother_loops, smoother_data[k], smoother_types, 2, 4, 1,
                                                    PyUFunc_None, smoothers[k], NULL, 0,
                                                    "(n),(n),(),()->(n)")) != 0)
            goto fail;
    if (add(ufuncs, "split",
            PyUFunc_FromFuncAndDataAndSignature(smoother_loops, smoother_data[SPLIT], split_types, 2, 4, 2,
                                                PyUFunc_None, "split", NULL, 0, "(n),(n),(),()->(n),(n)")) != 0)
        goto fail;
    if (add(ufuncs, "amed3",
            PyUFunc_FromFuncAndData(amed3_loops, amed3_data, amed3_types, 2, 3, 1, PyUFunc_None, "amed3", NULL,
                                    0)) != 0)
        goto fail;
    return ufuncs;
fail:
    Py_DECREF(ufuncs);
    return NULL;
}

/* A buffer of count items of one type (format "d" or "i"), contiguous,
 * writable where asked; a TypeError or ValueError naming what otherwise. */
static int get_items(PyObject *object, Py_buffer *view, const char *format, Py_ssize_t itemsize, int writable,
                     const char *routine, const char *what)
{
    if (PyObject_GetBuffer(object, view, PyBUF_ANY_CONTIGUOUS | PyBUF_FORMAT | (writable ? PyBUF_WRITABLE : 0)) != 0)
        return -1;
    const char *got = view->format ? view->format : "B";
    if (got[0] == '=' || got[0] == '@')
        ++got;
    if (view->itemsize != itemsize || strcmp(got, format) != 0) {
        PyErr_Format(PyExc_TypeError, "%s: %s must hold items of format '%s', got '%s'", routine, what, format,
                     view->format ? view->format : "B");
        PyBuffer_Release(view);
        return -1;
    }
    return 0;
}

static int overlap(const Py_buffer *a, const Py_buffer *b)
{
    const char *p = a->buf, *q = b->buf;
    return p < q + b->len && q < p + a->len;
}

/* What dgbsl_ will index, checked: N >= 1, ML, MU >= 0, LDA >= 2*ML + MU + 1,
 * ABD of exactly LDA x N doubles, IPVT of N ints with
 * K <= IPVT(K) <= min(N, K + ML) for K < N, and B a whole number of columns
 * of N, apart from both. Returns the number of columns, or -1 with an error
 * set. */
static Py_ssize_t check_solve(const Py_buffer *abd, int lda, int n, int ml, int mu, const Py_buffer *ipvt,
                              const Py_buffer *b)
{
    const char *routine = "BandLU.solve";
    if (n < 1 || ml < 0 || mu < 0 || (long long)lda < 2LL * ml + mu + 1) {
        PyErr_Format(PyExc_ValueError, "%s: the factors' sizes do not fit (n %d, ml %d, mu %d, lda %d)", routine, n,
                     ml, mu, lda);
        return -1;
    }
    const unsigned long long held = (unsigned long long)abd->len, wanted = (unsigned long long)lda * (unsigned)n;
    if (held % sizeof(double) != 0 || held / sizeof(double) != wanted) {
        PyErr_Format(PyExc_ValueError, "%s: the factors hold %zd doubles, lda %d x n %d needed", routine,
                     abd->len / (Py_ssize_t)sizeof(double), lda, n);
        return -1;
    }
    if (ipvt->len != (Py_ssize_t)n * (Py_ssize_t)sizeof(int)) {
        PyErr_Format(PyExc_ValueError, "%s: the pivots hold %zd ints, n = %d needed", routine,
                     ipvt->len / (Py_ssize_t)sizeof(int), n);
        return -1;
    }
    /* One pass with no branch per pivot (vectorised), a second to name the
     * first bad one only when there is one. */
    const int *pivots = ipvt->buf;
    int bad = 0;
    for (int k = 1; k < n; ++k) {
        const int row = pivots[k - 1], last = ml < n - k ? k + ml : n;
        bad |= (row < k) | (row > last);
    }
    for (int k = 1; bad && k < n; ++k) {
        const int row = pivots[k - 1], last = ml < n - k ? k + ml : n;
        if (row < k || row > last) {
            PyErr_Format(PyExc_ValueError, "%s: pivot row %d of step %d is outside %d..%d: these are not the "
                         "factors dgbfa_ made", routine, row, k, k, last);
            return -1;
        }
    }
    const Py_ssize_t column = (Py_ssize_t)n * (Py_ssize_t)sizeof(double);
    if (b->len % column != 0) {
        PyErr_Format(PyExc_ValueError, "%s: the right-hand side holds %zd doubles, not a whole number of columns "
                     "of %d", routine, b->len / (Py_ssize_t)sizeof(double), n);
        return -1;
    }
    if (overlap(b, abd) || overlap(b, ipvt)) {
        PyErr_Format(PyExc_ValueError, "%s: the right-hand side shares memory with the factors", routine);
        return -1;
    }
    return b->len / column;
}

PyDoc_STRVAR(solve_columns_doc,
             "solve_columns(abd, lda, n, ml, mu, ipvt, b, job)\n\n"
             "dgbsl_ on each column of b (a writable contiguous float64 buffer, a whole number of columns\n"
             "of n) with the factors abd (lda x n float64, column-major) and ipvt (n C ints), the GIL\n"
             "released, after checking every size and pivot row that dgbsl_ will index: a ValueError\n"
             "otherwise. The buffers are held, and so their objects, until the solve ends.");

static PyObject *solve_columns(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *abd_object, *ipvt_object, *b_object;
    int lda, n, ml, mu, job;
    if (!PyArg_ParseTuple(args, "OiiiiOOi", &abd_object, &lda, &n, &ml, &mu, &ipvt_object, &b_object, &job))
        return NULL;
    if (library.dgbsl == NULL)
        return PyErr_Format(PyExc_RuntimeError, "solve_columns: bind() first");
    Py_buffer abd, ipvt, b;
    if (get_items(abd_object, &abd, "d", sizeof(double), 0, "BandLU.solve", "the factors") != 0)
        return NULL;
    if (get_items(ipvt_object, &ipvt, "i", sizeof(int), 0, "BandLU.solve", "the pivots") != 0) {
        PyBuffer_Release(&abd);
        return NULL;
    }
    if (get_items(b_object, &b, "d", sizeof(double), 1, "BandLU.solve", "the right-hand side") != 0) {
        PyBuffer_Release(&ipvt);
        PyBuffer_Release(&abd);
        return NULL;
    }
    const Py_ssize_t columns = check_solve(&abd, lda, n, ml, mu, &ipvt, &b);
    if (columns >= 0) {
        const double *factors = abd.buf;
        const int *pivots = ipvt.buf;
        double *x = b.buf;
        Py_BEGIN_ALLOW_THREADS
        for (Py_ssize_t k = 0; k < columns; ++k)
            library.dgbsl(factors, &lda, &n, &ml, &mu, pivots, x + k * (Py_ssize_t)n, &job);
        Py_END_ALLOW_THREADS
    }
    PyBuffer_Release(&b);
    PyBuffer_Release(&ipvt);
    PyBuffer_Release(&abd);
    if (columns < 0)
        return NULL;
    Py_RETURN_NONE;
}

/* Whether a value is an infinity or a NaN (all exponent bits set), as an
 * integer test: no branch, and cheap beside the load. */
static inline uint64_t nonfinite(const char *at)
{
    const uint64_t exponent = 0x7ff0000000000000u;
    uint64_t bits;
    memcpy(&bits, at, sizeof bits);
    return (bits & exponent) == exponent;
}

static uint64_t nonfinite_in(const char *at, npy_intp count, npy_intp step)
{
    uint64_t seen = 0;
    for (npy_intp i = 0; i < count; ++i)
        seen |= nonfinite(at + i * step);
    return seen;
}

PyDoc_STRVAR(solve_banded_doc,
             "solve_banded(ab, ml, mu, x, check_finite) -> info\n\n"
             "scipy.linalg.solve_banded's work in one call: ab (any real array of ml + mu + 1 rows and\n"
             "n >= 1 columns, a[i, j] at ab[mu + i - j, j]; its corners are not read) laid out as band\n"
             "storage, factored by dgbfa_, and, when no pivot is zero, every column of x (a writable\n"
             "contiguous float64 buffer of whole columns of n, b on entry) solved by dgbsl_ in place.\n"
             "With check_finite, an infinity or NaN anywhere in ab or x is a ValueError first.\n"
             "Returns dgbfa_'s INFO: 0, or the last zero pivot, and x is then left as it was.");

static PyObject *solve_banded(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *ab_object, *x_object;
    int ml, mu, check_finite;
    if (!PyArg_ParseTuple(args, "OiiOp", &ab_object, &ml, &mu, &x_object, &check_finite))
        return NULL;
    if (library.dgbfa == NULL)
        return PyErr_Format(PyExc_RuntimeError, "solve_banded: bind() first");
    const long long wide_lda = 2LL * ml + mu + 1;
    if (ml < 0 || mu < 0 || wide_lda > INT_MAX)
        return PyErr_Format(PyExc_ValueError, "solve_banded: l = %d and u = %d give no band storage", ml, mu);
    PyArrayObject *ab = (PyArrayObject *)PyArray_FROMANY(ab_object, NPY_DOUBLE, 2, 2,
                                                         NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST);
    if (ab == NULL)
        return NULL;
    const npy_intp rows = PyArray_DIM(ab, 0), cols = PyArray_DIM(ab, 1);
    if (rows != (npy_intp)ml + mu + 1 || cols < 1 || cols > INT_MAX) {
        Py_DECREF(ab);
        return PyErr_Format(PyExc_ValueError, "solve_banded: ab has shape (%zd, %zd); (l, u) = (%d, %d) needs %d "
                            "rows and at least one column", (Py_ssize_t)rows, (Py_ssize_t)cols, ml, mu,
                            ml + mu + 1);
    }
    const int n = (int)cols, lda = (int)wide_lda;
    Py_buffer x;
    if (get_items(x_object, &x, "d", sizeof(double), 1, "solve_banded", "x") != 0) {
        Py_DECREF(ab);
        return NULL;
    }
    const Py_ssize_t column = (Py_ssize_t)n * (Py_ssize_t)sizeof(double);
    if (x.len % column != 0) {
        PyBuffer_Release(&x);
        Py_DECREF(ab);
        return PyErr_Format(PyExc_ValueError, "solve_banded: x is not a whole number of columns of %d", n);
    }
    const Py_ssize_t columns = x.len / column;
    /* Storage left unzeroed (no page written twice): only the slots that
     * stand for elements of the matrix are copied, and dgbfa_ zeroes every
     * fill-in slot before it reads one; the corners are never read. */
    double *abd = (size_t)lda <= SIZE_MAX / sizeof(double) / (size_t)n
                      ? malloc((size_t)lda * (size_t)n * sizeof(double)) : NULL;
    int *ipvt = malloc((size_t)n * sizeof(int));
    if (abd == NULL || ipvt == NULL) {
        free(abd);
        free(ipvt);
        PyBuffer_Release(&x);
        Py_DECREF(ab);
        return PyErr_NoMemory();
    }
    const char *source = PyArray_BYTES(ab);
    const npy_intp row_step = PyArray_STRIDE(ab, 0), column_step = PyArray_STRIDE(ab, 1);
    /* Column j of ab, row r, holds a(j + r - mu, j): the columns from mu to
     * n - 1 - ml hold every row; the first mu and the last ml lose some to
     * the corners. The full columns are copied row by row (each row of ab
     * read in one stream), the others column by column; each value tested
     * as it is copied (and the corners, as SciPy tests the whole of ab), so
     * that the check costs no pass of its own. */
    uint64_t seen = 0;
    const int full_first = mu < n ? mu : n, full_end = n - ml > full_first ? n - ml : full_first;
    for (int r = 0; r <= ml + mu; ++r) {
        const char *from = source + r * row_step;
        double *to = abd + (size_t)ml + (size_t)r;
        for (int j = full_first; j < full_end; ++j) {
            seen |= nonfinite(from + j * column_step);
            to[(size_t)j * (size_t)lda] = *(const double *)(from + j * column_step);
        }
    }
    for (int edge = 0; edge < 2; ++edge) {
        const int j_first = edge == 0 ? 0 : full_end, j_end = edge == 0 ? full_first : n;
        for (int j = j_first; j < j_end; ++j) {
            const int first = mu - j > 0 ? mu - j : 0;
            const int last = n - 1 - j < ml ? mu + (n - 1 - j) : ml + mu;
            const char *from = source + j * column_step;
            double *to = abd + (size_t)j * (size_t)lda + (size_t)ml;
            for (int r = first; r <= last; ++r) {
                seen |= nonfinite(from + r * row_step);
                to[r] = *(const double *)(from + r * row_step);
            }
            seen |= nonfinite_in(from, first, row_step);
            seen |= nonfinite_in(from + (npy_intp)(last + 1) * row_step, ml + mu - last, row_step);
        }
    }
    const char *bad = !check_finite ? NULL
                      : seen ? "ab"
                      : nonfinite_in(x.buf, x.len / (Py_ssize_t)sizeof(double), sizeof(double)) ? "b" : NULL;
    int info = 0;
    if (bad == NULL) {
        Py_BEGIN_ALLOW_THREADS
        library.dgbfa(abd, &lda, &n, &ml, &mu, ipvt, &info);
        if (info == 0) {
            const int job = 0;
            double *b = x.buf;
            for (Py_ssize_t k = 0; k < columns; ++k)
                library.dgbsl(abd, &lda, &n, &ml, &mu, ipvt, b + k * (Py_ssize_t)n, &job);
        }
        Py_END_ALLOW_THREADS
    }
    free(ipvt);
    free(abd);
    PyBuffer_Release(&x);
    Py_DECREF(ab);
    if (bad != NULL)
        return PyErr_Format(PyExc_ValueError, "solve_banded: %s must contain only finite numbers", bad);
    return PyLong_FromLong(info);
}

static PyMethodDef methods[] = {{"bind", bind, METH_O, bind_doc},
                                {"solve_columns", solve_columns, METH_VARARGS, solve_columns_doc},
                                {"solve_banded", solve_banded, METH_VARARGS, solve_banded_doc},
                                {NULL, NULL, 0, NULL}};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "_ufuncs",
                                    "The compiled loops of the varnex smoothers (see bind).", -1, methods,
                                    NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__ufuncs(void)
{
    import_array();
    import_umath();
    return PyModule_Create(&module);
}
