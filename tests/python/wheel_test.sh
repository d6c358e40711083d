#!/usr/bin/env bash
# The wheel, as a user gets it: built offline from a copy of the source tree
# (python3 -m build --wheel --no-isolation), installed into a fresh virtual
# environment (with the system's NumPy), imported from outside the tree with
# no VARNEX_LIBRARY or LD_LIBRARY_PATH, and compared bit for bit with
# smooth_ from C on the Nile data; its library needs no glibc newer than 2.17.
#
# usage: wheel_test.sh PYTHON SOURCE_DIR WORK_DIR NILE_BITS_PROGRAM
set -euo pipefail
python=$1 src=$2 work=$3 nile_bits=$4
rm -rf "$work"
mkdir -p "$work/src"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
(cd "$work/src" && "$python" -m build --wheel --no-isolation --outdir "$work/dist") > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; exit 1; }
wheel=$(ls "$work"/dist/varnex-*.whl)
echo "built $(basename "$wheel")"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-index --no-deps "$wheel"
# The wheel's shared object loads on glibc 2.17 and later.
"$python" "$src/tests/glibc_floor.py" readelf --at-most 2.17 "$(find "$work/venv" -name 'libvarnex.so.1' -print -quit)"
"$nile_bits" "$src/data/nile.csv" > "$work/nile_c.txt"
cd "$work"
env -u VARNEX_LIBRARY -u LD_LIBRARY_PATH -u PYTHONPATH "$work/venv/bin/python" "$src/tests/python/wheel_check.py" \
  "$src/data/nile.csv" "$work/nile_c.txt" "$work/venv"
