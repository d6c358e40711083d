"""pandas, xarray and Dask through the smoothers: labels kept, nullable
dtypes taken, Dask lazy and bit for bit the NumPy result, on one process
and on a dask.distributed LocalCluster of two worker processes.

usage: labelled_test.py PATH_TO_PYTHON_DIR   (VARNEX_LIBRARY names the library)
"""
import os
import sys
import unittest

import dask
import dask.array as da
import numpy as np
import pandas as pd
import xarray as xr

if __name__ == "__main__":
    # The worker processes of the cluster import this file again (as
    # __mp_main__) and varnex with it: they find it through PYTHONPATH.
    sys.path.insert(0, os.path.abspath(sys.argv.pop(1)))
    os.environ["PYTHONPATH"] = os.pathsep.join([sys.path[0]] + [p for p in os.environ.get("PYTHONPATH", "").split(
        os.pathsep) if p])
import varnex  # noqa: E402

SMOOTHERS = {
    "smooth": lambda x, **k: varnex.smooth(x, **k),
    "med3r_1": lambda x, **k: varnex.med3r(x, 1, **k),
    "hann": lambda x, **k: varnex.hann(x, **k),
    "split": lambda x, **k: varnex.split(x, **k)[0],
}


def bits(a):
    return np.asarray(a, np.float32).view(np.uint32)


def same(a, b):
    return np.shape(a) == np.shape(b) and np.array_equal(bits(a), bits(b))


class Pandas(unittest.TestCase):
    def test_series_keeps_index_and_name(self):
        s = pd.Series([4.0, 1, 3, 8, 2, 2, 9, 5], index=pd.date_range("2026-01-01", periods=8), name="flow")
        for name, f in SMOOTHERS.items():
            with self.subTest(smoother=name):
                got = f(s)
                self.assertIsInstance(got, pd.Series)
                self.assertTrue(got.index.equals(s.index))
                self.assertEqual(got.name, "flow")
                self.assertTrue(same(got.to_numpy(), f(s.to_numpy())))
                self.assertTrue(same(s.transform(f).to_numpy(), f(s.to_numpy())))
        y, marks = varnex.split(pd.Series([1, 2, 3, 7, 7, 3, 2, 1]))
        self.assertEqual(marks.tolist(), [0, 0, 0, 1, 0, 0, 0])

    def test_nullable_dtypes_and_na(self):
        values = [4, 1, 3, 8, 2, 2, 9, 5]
        # The result's type: float32 for float32 columns, float64 otherwise.
        for dtype, result in (("Int64", np.float64), ("Float64", np.float64), ("Float32", np.float32),
                              ("int16", np.float64), ("float32", np.float32)):
            with self.subTest(dtype=dtype):
                got = varnex.smooth(pd.Series(values, dtype=dtype))
                self.assertEqual(got.dtype, result)
                self.assertTrue(same(got.to_numpy(), varnex.smooth(np.array(values, np.float32))))
        gappy = pd.Series([4, 1, None, 3, 8, 2, 2, 9, 5], dtype="Int64")
        got = varnex.smooth(gappy, nan_policy="omit").to_numpy()
        self.assertTrue(np.isnan(got[2]))
        self.assertTrue(same(np.delete(got, 2), varnex.smooth(np.array([4, 1, 3, 8, 2, 2, 9, 5], np.float32))))
        with self.assertRaises(ValueError) as caught:
            varnex.smooth(gappy, nan_policy="raise")
        self.assertEqual(str(caught.exception), "smooth: x has a NaN at index 2 (nan_policy='raise')")
        with self.assertRaises(TypeError) as caught:
            varnex.smooth(pd.Series(["a", "b", "c"]))
        self.assertEqual(str(caught.exception), "smooth: the Series must hold real numbers, got dtype object")

    def test_dataframe_column_by_column(self):
        rng = np.random.default_rng(3)
        frame = pd.DataFrame({"a": rng.normal(size=50), "b": pd.array(rng.integers(0, 9, 50), dtype="Int64"),
                              "c": rng.normal(size=50).astype(np.float32)}, index=np.arange(100, 150))
        for name, f in SMOOTHERS.items():
            with self.subTest(smoother=name):
                got = f(frame)
                self.assertIsInstance(got, pd.DataFrame)
                self.assertEqual(set(got.dtypes), {np.dtype(np.float64)})
                self.assertEqual(set(f(frame[["c"]]).dtypes), {np.dtype(np.float32)})
                self.assertTrue(got.index.equals(frame.index))
                self.assertEqual(list(got.columns), ["a", "b", "c"])
                for column in frame.columns:
                    self.assertTrue(same(got[column].to_numpy(), f(frame[column].to_numpy(np.float64))), column)
                rows = f(frame, axis=1)
                self.assertTrue(same(rows.iloc[7].to_numpy(), f(frame.iloc[7].to_numpy(np.float64))))
        with self.assertRaises(TypeError) as caught:
            varnex.hann(pd.DataFrame({"a": [1.0, 2, 3], "b": ["x", "y", "z"]}))
        self.assertEqual(str(caught.exception), "hann: column 1 ('b') must hold real numbers, got dtype object")
        with self.assertRaises(TypeError):
            varnex.hann(frame, out=np.zeros((50, 3), np.float32))

    def test_axes_as_pandas_means_them(self):
        # A Series has one axis, however it is named; a DataFrame's axis 0 or
        # "index" smooths each column, 1 or "columns" each row, and -1 is
        # refused (pandas has no axis -1), not taken as NumPy's last axis.
        series = pd.Series([4.0, 1, 3, 8, 2, 2, 9, 5], index=list("abcdefgh"), name="s")
        want = varnex.smooth(series.to_numpy())
        for axis in (0, -1, "index"):
            with self.subTest(axis=axis):
                got = varnex.smooth(series, axis=axis)
                self.assertTrue(same(got.to_numpy(), want) and got.index.equals(series.index))
        frame = pd.DataFrame(np.arange(40.0).reshape(8, 5) ** 1.5 % 7)
        columns, rows = varnex.hann(frame.to_numpy(), axis=0), varnex.hann(frame.to_numpy(), axis=1)
        for axis, want_frame in ((0, columns), ("index", columns), (1, rows), ("columns", rows)):
            with self.subTest(axis=axis):
                self.assertTrue(same(varnex.hann(frame, axis=axis).to_numpy(), want_frame))
        self.assertTrue(same(varnex.hann(frame).to_numpy(), columns))
        with self.assertRaises(ValueError):
            varnex.hann(frame, axis=-1)

    def test_duplicate_column_names_go_by_position(self):
        frame = pd.concat([pd.DataFrame({"flow": [4.0, 1, 3, 8, 2, 9]}), pd.DataFrame({"flow": [1.0, 2, 3, 7, 7, 3]}),
                           pd.DataFrame({"x": np.float32([5, 5, 1, 1, 2, 0])})], axis=1)
        for name, f in SMOOTHERS.items():
            with self.subTest(smoother=name):
                got = f(frame)
                self.assertEqual(list(got.columns), ["flow", "flow", "x"])
                for position in range(3):
                    self.assertTrue(same(got.iloc[:, position].to_numpy(),
                                         f(frame.iloc[:, position].to_numpy(np.float64))), position)
        with self.assertRaises(TypeError) as caught:
            varnex.smooth(pd.concat([frame, pd.DataFrame({"flow": list("abcdef")})], axis=1))
        self.assertEqual(str(caught.exception), "smooth: column 3 ('flow') must hold real numbers, got dtype object")

    def test_amed3_keeps_labels(self):
        a = pd.Series([1.0, 5, 9, 2], index=[10, 20, 30, 40], name="a")
        b = pd.Series([4.0, 4, 4, 4], index=[10, 20, 30, 40], name="a")
        got = varnex.amed3(a, b, [0, 0, 7, 8])
        self.assertIsInstance(got, pd.Series)
        self.assertEqual((got.tolist(), list(got.index), got.name), ([1.0, 4.0, 7.0, 4.0], [10, 20, 30, 40], "a"))
        self.assertIsNone(varnex.amed3(a, b.rename("b"), 0).name)
        with self.assertRaises(ValueError) as caught:
            varnex.amed3(a, b.set_axis([1, 2, 3, 4]), 0)
        self.assertEqual(str(caught.exception), "amed3: the pandas arguments must have the same labels")
        frame = pd.DataFrame({"p": [1.0, 9], "q": [3.0, -1]}, index=["x", "y"])
        got = varnex.amed3(frame, 2, frame * 0)
        self.assertEqual((got.to_numpy().tolist(), list(got.index), list(got.columns)),
                         ([[1.0, 2.0], [2.0, 0.0]], ["x", "y"], ["p", "q"]))
        with self.assertRaises(ValueError) as caught:
            varnex.amed3(pd.Series([1.0, 1e39]), 0, 0)
        self.assertEqual(str(caught.exception), "amed3: a has a value beyond single precision at index 1 (1e+39; "
                                                "its nearest float32 is infinite)")


class Xarray(unittest.TestCase):
    def setUp(self):
        rng = np.random.default_rng(5)
        self.array = xr.DataArray(rng.normal(size=(6, 40)) * 10, dims=("station", "time"),
                                  coords={"station": list("abcdef"), "time": np.arange(40),
                                          "height": ("station", np.arange(6.0))},
                                  name="flow", attrs={"units": "m3/s"})

    def test_along_dim_keeping_coordinates(self):
        for name, f in SMOOTHERS.items():
            for dim, axis in (("time", 1), ("station", 0), (None, 1)):
                with self.subTest(smoother=name, dim=dim):
                    got = f(self.array, dim=dim) if dim else f(self.array)
                    self.assertIsInstance(got, xr.DataArray)
                    self.assertEqual(got.dims, self.array.dims)
                    self.assertEqual(got.attrs, self.array.attrs)
                    self.assertEqual(got.name, "flow")
                    for c in ("station", "time", "height"):
                        self.assertTrue(got[c].equals(self.array[c]))
                    self.assertTrue(same(got.values, f(self.array.values, axis=axis)))
        values, marks = varnex.split(self.array, dim="time")
        self.assertEqual(marks.shape, (6, 39))
        self.assertTrue(np.array_equal(marks.values, varnex.split(self.array.values)[1]))
        self.assertEqual(marks["time"].values.tolist(), list(range(39)))
        with self.assertRaises(ValueError) as caught:
            varnex.smooth(self.array, dim="depth")
        self.assertEqual(str(caught.exception),
                         "smooth: the DataArray has no dimension 'depth' (it has ('station', 'time'))")
        with self.assertRaises(TypeError) as caught:
            varnex.smooth(np.zeros(5), dim="time")
        self.assertEqual(str(caught.exception), "smooth: dim= is for an xarray.DataArray; give axis= for other input")

    def test_apply_ufunc_parallelized(self):
        lazy = self.array.chunk({"station": 2})
        got = xr.apply_ufunc(varnex.smooth, lazy, input_core_dims=[["time"]], output_core_dims=[["time"]],
                             dask="parallelized", output_dtypes=[np.float32])
        self.assertTrue(same(got.compute().values, varnex.smooth(self.array.values)))
        # A Dask-backed DataArray straight in: lazy, the same bits.
        direct = varnex.smooth(lazy.chunk({"time": 7}), dim="time")
        self.assertIsInstance(direct.data, da.Array)
        self.assertTrue(same(direct.compute().values, varnex.smooth(self.array.values)))


class Dask(unittest.TestCase):
    def test_lazy_and_bit_for_bit(self):
        rng = np.random.default_rng(9)
        values = rng.normal(size=(30, 500)) * 100
        for axis in (-1, 0, 1):
            for name, f in SMOOTHERS.items():
                with self.subTest(smoother=name, axis=axis):
                    computed = []
                    lazy = da.from_array(values, chunks=(7, 60)).map_blocks(
                        lambda b: computed.append(b.shape) or b, dtype=values.dtype, meta=np.empty((0, 0)))
                    got = f(lazy, axis=axis)
                    self.assertIsInstance(got, da.Array)
                    self.assertEqual(computed, [], "computed before asked")
                    with dask.config.set(scheduler="threads"):
                        result = got.compute()
                        self.assertTrue(same(result, f(values, axis=axis)))
                    # The lazy array says the type its blocks turn out to have.
                    self.assertEqual((got.dtype, result.dtype), (np.float64, np.float64))
        single = f(da.from_array(values.astype(np.float32), chunks=(7, 60)))
        self.assertEqual((single.dtype, single.compute().dtype), (np.float32, np.float32))
        y, marks = varnex.split(da.from_array(values, chunks=(7, 60)), axis=0)
        self.assertEqual(marks.shape, (29, 500))
        self.assertTrue(np.array_equal(marks.compute(), varnex.split(values, axis=0)[1]))
        self.assertTrue(same(varnex.smooth(da.from_array(values, chunks=(7, 60)), nan_policy="omit").compute(),
                             varnex.smooth(values, nan_policy="omit")))

    def test_refusals_name_the_index_in_the_whole_array(self):
        values = np.zeros((6, 40))
        values[4, 33] = np.nan
        values[5, 2] = -1e300
        for chunks, axis in (((2, 40), -1), ((6, 10), 0)):
            with self.subTest(chunks=chunks):
                lazy = da.from_array(values, chunks=chunks)
                with self.assertRaises(ValueError) as caught:
                    varnex.smooth(lazy[:5], axis=axis, nan_policy="raise").compute()
                self.assertEqual(str(caught.exception), "smooth: x has a NaN at index (4, 33) (nan_policy='raise')")
                with self.assertRaises(ValueError) as caught:
                    varnex.hann(lazy[5:], axis=axis).compute()
                self.assertEqual(str(caught.exception), "hann: x has a value beyond single precision at index (0, 2) "
                                                        "(-1e+300; its nearest float32 is infinite)")


class Distributed(unittest.TestCase):
    def test_local_cluster_two_workers(self):
        from dask.distributed import Client, LocalCluster
        rng = np.random.default_rng(13)
        values = (rng.normal(size=(2000, 5000)) * 1000).astype(np.float32)  # 10^7 values
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None, silence_logs=40) as cluster, Client(cluster) as client:
            self.assertEqual(len(client.scheduler_info()["workers"]), 2)
            lazy = da.from_array(values, chunks=(500, 1250))  # chunked along both axes
            for name, f in (("smooth", SMOOTHERS["smooth"]), ("hann", SMOOTHERS["hann"])):
                with self.subTest(smoother=name):
                    got = client.compute(f(lazy)).result()
                    self.assertTrue(same(got, f(values)))
            # Factors travel to a worker process (pickled, checked again on
            # arrival) and solve there as here.
            lu = varnex.BandLU.from_diagonals({-1: [1.0] * 99, 0: np.arange(4.0, 104), 2: [0.5] * 98})
            b = np.arange(100.0)
            remote = client.submit(lu.solve, b, True).result()
            self.assertEqual(remote.tobytes(), lu.solve(b, transpose=True).tobytes())


if __name__ == "__main__":
    unittest.main()
