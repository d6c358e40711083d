#!/usr/bin/env bash
# The Python packages, as a user gets them, offline: from a copy of the
# source tree, python3 -P -m build --no-isolation makes the sdist and then
# the wheel from that sdist (-P: the tree's CMake build/ folder must not
# shadow the build module). The sdist carries the library's sources; the
# wheel's tags hold for what it holds (cp3X-cp3X for its compiled loops,
# manylinux for the glibc its binaries need). The wheel, and the sdist
# through pip, go into fresh virtual environments (with the system's NumPy),
# are imported from outside the tree with no VARNEX_LIBRARY or
# LD_LIBRARY_PATH, run their compiled loops, and are compared bit for bit
# with smooth_ from C on the Nile data.
#
# usage: wheel_test.sh PYTHON SOURCE_DIR WORK_DIR NILE_BITS_PROGRAM
set -euo pipefail
python=$1 src=$2 work=$3 nile_bits=$4
rm -rf "$work"
mkdir -p "$work/src"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
mkdir -p "$work/src/build/shadow"  # a CMake build folder, as a developer's tree has one
(cd "$work/src" && "$python" -P -m build --no-isolation --outdir "$work/dist") > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; exit 1; }
grep -q "Successfully built varnex-.*\.tar\.gz and varnex-.*\.whl" "$work/build.log" ||
  { tail -20 "$work/build.log"; exit 1; }
sdist=$(ls "$work"/dist/varnex-*.tar.gz)
wheel=$(ls "$work"/dist/varnex-*.whl)
tar tzf "$sdist" > "$work/sdist.txt"
for f in CMakeLists.txt include/varnex.h smoothing/smooth.cpp band/dgbfa.cpp exports/varnex.map setup.py \
  python/varnex/__init__.py python/varnex/_ufuncs.c python/CMakeLists.txt; do
  grep -q "^varnex-[^/]*/$f\$" "$work/sdist.txt" || { echo "$(basename "$sdist") lacks $f"; exit 1; }
done
if grep -E '/build/|\.so(\.[0-9]+)*$' "$work/sdist.txt"; then
  echo "$(basename "$sdist") carries build outputs"
  exit 1
fi
echo "built $(basename "$sdist") ($(wc -l < "$work/sdist.txt") entries) and from it $(basename "$wheel")"
"$python" "$src/tests/python/wheel_tags.py" readelf "$wheel"
"$nile_bits" "$src/data/nile.csv" > "$work/nile_c.txt"
for kind in wheel sdist; do
  "$python" -m venv --system-site-packages "$work/venv-$kind"
  if [[ $kind == wheel ]]; then
    "$work/venv-$kind/bin/python" -m pip install --quiet --no-index --no-deps "$wheel"
  else
    "$work/venv-$kind/bin/python" -m pip install --quiet --no-index --no-deps --no-build-isolation "$sdist" \
      > "$work/pip-sdist.log" 2>&1 || { tail -30 "$work/pip-sdist.log"; exit 1; }
  fi
  # The shared object loads on glibc 2.17 and later.
  "$python" "$src/tests/glibc_floor.py" readelf --at-most 2.17 \
    "$(find "$work/venv-$kind" -name 'libvarnex.so.1' -print -quit)"
  (cd "$work" && env -u VARNEX_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH "$work/venv-$kind/bin/python" \
    "$src/tests/python/wheel_check.py" "$src/data/nile.csv" "$work/nile_c.txt" "$work/venv-$kind")
done
