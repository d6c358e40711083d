#!/usr/bin/env bash
# The R matrix benchmark: the R package built both ways (against the
# release build's libvarnex, installed into a scratch prefix, and from its
# bundled sources), each timed against a C loop of smooth_ over the same
# columns (bench/r_columns.R). Prints one line per build and shape:
#   KIND ROWS COLUMNS SECONDS_R SECONDS_C
#
# usage: bench/r_columns.sh BUILD_DIR     (a release build of the library)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
pc=$(dirname "$(find "$work/prefix" -name varnex.pc -print -quit)")
mkdir -p "$work/installed" "$work/bundled" "$work/empty"
"$root/r/make_tarball.sh" "$work" --no-build-vignettes > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
tarball=$(tail -n 1 "$work/build.log")
PKG_CONFIG_PATH=$pc VARNEX_BUNDLED=no MAKEFLAGS=-j4 R CMD INSTALL -l "$work/installed" "$tarball" > "$work/i.log" 2>&1 ||
  { cat "$work/i.log"; exit 1; }
PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$work/empty" VARNEX_BUNDLED=yes MAKEFLAGS=-j4 \
  R CMD INSTALL -l "$work/bundled" "$tarball" > "$work/b.log" 2>&1 || { cat "$work/b.log"; exit 1; }
cp "$root/bench/r_columns_loop.c" "$work/"
(cd "$work" && PKG_CPPFLAGS="$(PKG_CONFIG_PATH=$pc pkg-config --cflags varnex)" \
  PKG_LIBS="$(PKG_CONFIG_PATH=$pc pkg-config --libs varnex) -Wl,-rpath,$work/prefix/lib" \
  R CMD SHLIB -o loop.so r_columns_loop.c > shlib.log 2>&1) || { cat "$work/shlib.log"; exit 1; }
for kind in installed bundled; do
  R_LIBS="$work/$kind" Rscript --vanilla "$root/bench/r_columns.R" "$work/loop.so" "$kind"
done
