#!/usr/bin/env bash
# Builds the R source package varnex_<version>.tar.gz, which installs on its
# own: a copy of r/varnex with the library's sources (include/varnex.h and
# the smoothing/ and band/ sources) copied into src/libvarnex from this tree,
# then R CMD build. The copies are made afresh on every run and never kept in
# the tree; configure compiles them where pkg-config finds no installed
# libvarnex.
#
# usage: r/make_tarball.sh [OUTPUT_DIR]     (default: the current directory)
#        extra arguments after OUTPUT_DIR go to R CMD build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(pwd)
if (($# > 0)); then
  mkdir -p "$1"
  out=$(cd "$1" && pwd)
  shift
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cp -R "$root/r/varnex" "$stage/varnex"
(cd "$stage/varnex" && ./cleanup)
lib="$stage/varnex/src/libvarnex"
mkdir -p "$lib/include" "$lib/smoothing" "$lib/band" "$lib/kernels"
cp "$root/include/varnex.h" "$lib/include/"
for dir in smoothing band kernels; do
  for file in "$root/$dir"/*.cpp "$root/$dir"/*.hpp "$root/$dir"/*.inc; do
    [[ -e $file ]] && cp "$file" "$lib/$dir/"
  done
done
# The package's version is the library's.
version=$(sed -n 's/^#define VARNEX_VERSION "\(.*\)"/\1/p' "$root/include/varnex.h")
package_version=$(sed -n 's/^Version: //p' "$stage/varnex/DESCRIPTION")
if [[ $package_version != "$version" && $package_version != "$version".* ]]; then
  echo "r/varnex/DESCRIPTION: Version $package_version is not the library's $version (or $version.<n>)" >&2
  exit 1
fi

# The vignette is built with knitr and markdown; without them the tarball
# is made without it (and says so) rather than not at all.
if ! Rscript -e 'quit(status = !all(sapply(c("knitr", "markdown"), requireNamespace, quietly = TRUE)))' \
  >/dev/null 2>&1; then
  echo "r/make_tarball.sh: R's knitr or markdown is missing (Debian: r-cran-knitr, r-cran-markdown):" \
    "the tarball is built without its vignette" >&2
  set -- --no-build-vignettes "$@"
fi
cd "$out"
R CMD build "$@" "$stage/varnex"
echo "$out/varnex_${package_version}.tar.gz"
