#!/usr/bin/env bash
# The R package, both ways it can be built:
#  1. the source tarball from r/make_tarball.sh, which carries the library's
#     sources, built (vignette included) and checked with
#     R CMD check --as-cran --no-manual where pkg-config finds no libvarnex:
#     no ERROR, no WARNING and no NOTE;
#  2. the same tarball installed twice, from its bundled sources and against
#     the installed library (VARNEX_BUNDLED=yes and no); each build says
#     which it is, passes the package's tests, and gives for vx_smooth(Nile)
#     the bits that smooth_ gives from C; and the two give the same bits for
#     every smoother over a matrix of varied series and for band factors and
#     solves;
# then, in a fresh session, library(varnex) masks nothing, and the R example
# runs.
#
# usage: check_package.sh PREFIX SOURCE_DIR WORK_DIR
set -euo pipefail
prefix=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work/bundled" "$work/installed" "$work/no-pkg-config"
pc=$(find "$prefix" -name varnex.pc -print -quit)
[[ -n $pc ]] || { echo "no varnex.pc under $prefix"; exit 1; }
installed_pc=$(dirname "$pc")
cd "$work"
export MAKEFLAGS=-j4

# pkg-config that finds nothing (an empty search path, not even the system's).
without_libvarnex() { PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$work/no-pkg-config" "$@"; }
without_libvarnex "$src/r/make_tarball.sh" . > build.log 2>&1 || { cat build.log; exit 1; }
tarball=$(tail -n 1 build.log)
tar tzf "$tarball" > contents.txt
for f in varnex/src/libvarnex/include/varnex.h varnex/src/libvarnex/smoothing/smooth.cpp \
  varnex/src/libvarnex/band/dgbfa.cpp varnex/inst/doc/varnex.html; do
  grep -qx "$f" contents.txt || { echo "$tarball lacks $f"; exit 1; }
done
if grep -E '\.(o|so)$|/Makevars$|/isa/' contents.txt; then
  echo "$tarball carries build outputs"
  exit 1
fi
echo "$tarball: $(grep -c '^varnex/src/libvarnex/.*[^/]$' contents.txt) library sources bundled"

# No network here: the clock check would ask a time server, the incoming
# checks CRAN, and the dependency check a package repository (given an empty
# local one instead). The warning flags of R's own build on this machine
# (Debian's) are declared as such.
mkdir -p repo/src/contrib
: > repo/src/contrib/PACKAGES
echo "options(repos = c(CRAN = 'file://$work/repo'))" > Rprofile
known=$(R CMD config CFLAGS | tr ' ' '\n' | grep '^-W' | tr '\n' ' ' || true)
without_libvarnex env R_PROFILE_USER="$work/Rprofile" _R_CHECK_SYSTEM_CLOCK_=FALSE \
  _R_CHECK_CRAN_INCOMING_REMOTE_=FALSE _R_CHECK_COMPILATION_FLAGS_KNOWN_="$known" \
  R CMD check --as-cran --no-manual "$tarball" > check.log 2>&1 || { cat check.log; exit 1; }
grep -q "libvarnex from the bundled sources" varnex.Rcheck/00install.out ||
  { echo "R CMD check did not build the bundled sources"; cat varnex.Rcheck/00install.out; exit 1; }
grep -E "^(\\* checking|Status)" check.log | grep -Ev "\\.\\.\\. (\\[[^]]*\\] )?(OK|NONE|SKIPPED)$" || true
status=$(grep '^Status:' check.log)
if [[ $status != "Status: OK" ]]; then
  cat check.log
  exit 1
fi
echo "R CMD check --as-cran (bundled sources, no libvarnex found): $status"

# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror "$src/tests/r/nile_bits.c" -o nile_bits \
  $(PKG_CONFIG_PATH=$installed_pc pkg-config --cflags --libs varnex) \
  -Wl,-rpath,"$(PKG_CONFIG_PATH=$installed_pc pkg-config --variable=libdir varnex)"
./nile_bits "$src/data/nile.csv" > nile_c.txt
for kind in bundled installed; do
  if [[ $kind == bundled ]]; then
    without_libvarnex env VARNEX_BUNDLED=yes R CMD INSTALL -l "$work/$kind" "$tarball" > "install-$kind.log" 2>&1 ||
      { cat "install-$kind.log"; exit 1; }
  else
    PKG_CONFIG_PATH=$installed_pc VARNEX_BUNDLED=no R CMD INSTALL -l "$work/$kind" "$tarball" \
      > "install-$kind.log" 2>&1 || { cat "install-$kind.log"; exit 1; }
  fi
  grep '^configure:' "install-$kind.log"
  # The bundled build's wider kernels are compiled for their instruction
  # set (a configure that lost the target pragma would build them for the
  # baseline: right results, half the speed).
  if [[ $kind == bundled && $(uname -m) == x86_64 ]]; then
    ymm=$(objdump -d --no-show-raw-insn "$work/$kind/varnex/libs/varnex.so" | grep -c '%ymm' || true)
    ((ymm > 100)) || { echo "the bundled build has $ymm AVX2 instructions"; exit 1; }
    echo "bundled build: $ymm instructions on AVX2 registers"
  fi
  R_LIBS="$work/$kind" Rscript --vanilla "$src/tests/r/fresh_session.R" "$kind" "nile-$kind.txt"
  diff nile_c.txt "nile-$kind.txt"
  [[ $kind == bundled ]] || diff -q nile-bundled.txt.wide "nile-$kind.txt.wide"
  R_LIBS="$work/$kind" Rscript --vanilla -e \
    'r <- tinytest::test_package("varnex"); print(summary(r)); quit(status = !all(as.logical(r)))' \
    > "tests-$kind.log" 2>&1 || { cat "tests-$kind.log"; exit 1; }
  echo "$kind build: the package's tests pass; vx_smooth(Nile) gives the same $(wc -l < nile_c.txt) values," \
    "bit for bit, as smooth_ from C"
done
echo "the bundled and installed builds: the same $(wc -l < nile-bundled.txt.wide) smoothed values, marks and band" \
  "results, bit for bit"
# The bundled sources built by Clang as well (CRAN builds with both).
if command -v clang++ >/dev/null; then
  mkdir -p "$work/bundled-clang"
  printf 'CC = clang\nCXX20 = clang++\n' > clang.mk
  without_libvarnex env VARNEX_BUNDLED=yes R_MAKEVARS_USER="$work/clang.mk" \
    R CMD INSTALL -l "$work/bundled-clang" "$tarball" > install-clang.log 2>&1 || { cat install-clang.log; exit 1; }
  grep -q '^clang++ .*-frounding-math' install-clang.log || { echo "the Clang build used no clang++"; exit 1; }
  if grep -i 'warning:' install-clang.log; then exit 1; fi
  R_LIBS="$work/bundled-clang" Rscript --vanilla "$src/tests/r/fresh_session.R" bundled nile-clang.txt
  diff nile_c.txt nile-clang.txt
  diff -q nile-bundled.txt.wide nile-clang.txt.wide
  echo "bundled sources built by Clang: no warning, the same bits"
fi
R_LIBS="$work/installed" Rscript --vanilla "$src/examples/smooth.R" "$src/data/nile.csv"
