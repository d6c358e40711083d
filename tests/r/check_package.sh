#!/usr/bin/env bash
# The R package against an installed library: R CMD build, R CMD check
# (--no-manual, no network) with 0 errors and 0 warnings, then a fresh R
# session with the package installed: it attaches without masking anything,
# and vx_smooth(Nile) gives the bits that smooth_ gives from C; last, the R
# example runs.
#
# usage: check_package.sh PREFIX SOURCE_DIR WORK_DIR
set -euo pipefail
prefix=$1 src=$2 work=$3
rm -rf "$work"
mkdir -p "$work/lib"
pc=$(find "$prefix" -name varnex.pc -print -quit)
[[ -n $pc ]] || { echo "no varnex.pc under $prefix"; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
cd "$work"

R CMD build "$src/r/varnex" > build.log 2>&1 || { cat build.log; exit 1; }
tarball=$(ls varnex_*.tar.gz)
# No network here: the clock check would ask a time server, and the
# dependency check a package repository, given an empty local one instead.
mkdir -p repo/src/contrib
: > repo/src/contrib/PACKAGES
echo "options(repos = c(CRAN = 'file://$work/repo'))" > Rprofile
R_PROFILE_USER="$work/Rprofile" _R_CHECK_SYSTEM_CLOCK_=FALSE R CMD check --no-manual "$tarball" > check.log 2>&1 ||
  { cat check.log; exit 1; }
grep -E "^(\\* checking|Status)" check.log | grep -Ev "\\.\\.\\. (OK|NONE|SKIPPED)$" || true
status=$(grep '^Status:' check.log)
if grep -qE 'ERROR|WARNING' <<< "$status"; then
  cat check.log
  exit 1
fi
echo "R CMD check: $status"

R CMD INSTALL -l "$work/lib" "$tarball" > install.log 2>&1 || { cat install.log; exit 1; }
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror "$src/tests/r/nile_bits.c" -o nile_bits $(pkg-config --cflags --libs varnex) \
  -Wl,-rpath,"$(pkg-config --variable=libdir varnex)"
./nile_bits "$src/data/nile.csv" > nile_c.txt
R_LIBS="$work/lib" Rscript --vanilla "$src/tests/r/fresh_session.R" nile_r.txt
diff nile_c.txt nile_r.txt
echo "vx_smooth(Nile) from R: the same $(wc -l < nile_c.txt) values, bit for bit, as smooth_ from C"
R_LIBS="$work/lib" Rscript --vanilla "$src/examples/smooth.R" "$src/data/nile.csv"
