#!/usr/bin/env bash
# The Debian packages as debian/ makes them: built from a copy of the source
# tree with dpkg-buildpackage -us -uc -b, checked by lintian (no error, no
# warning), then unpacked into a throwaway root and used from there (nothing
# is installed on this machine): each package's files, doc directory and
# computed Depends; the library's boundary, glibc floor and digest; a C
# consumer through pkg-config; the tool; the Python module.
#
# usage: check_packages.sh SOURCE_DIR WORK_DIR DIGEST_PROGRAM
set -euo pipefail
src=$(cd "$1" && pwd) digest=$(realpath "$3")
rm -rf "$2" && mkdir -p "$2"
work=$(cd "$2" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

version=$(sed -n 's/^#define VARNEX_VERSION "\(.*\)"$/\1/p' "$src/include/varnex.h")
tree=$work/varnex-$version
mkdir -p "$tree"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
# debian/copyright holds the licence texts of LICENSE and LICENSE.BLAS.
python3 - "$src" <<'PY'
import re, sys
src = sys.argv[1]
words = lambda text: " ".join(re.sub(r"(?m)^ \.$", "", text).split())
copyright = words(open(f"{src}/debian/copyright").read())
for name, start in (("LICENSE", "Permission is hereby granted"), ("LICENSE.BLAS", "Redistribution and use")):
    text = open(f"{src}/{name}").read()
    if words(text[text.index(start):]) not in copyright:
        sys.exit(f"FAIL: debian/copyright does not hold the licence text of {name}")
PY
changelog=$(cd "$tree" && dpkg-parsechangelog -S Version)
[[ $changelog == "$version" ]] || fail "debian/changelog is at $changelog, varnex.h at $version"

(cd "$tree" && dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "dpkg-buildpackage"; }
changes=$(ls "$work"/varnex_"$version"_*.changes)
if ! lintian --fail-on error,warning --display-info "$changes" > "$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt"; fail "lintian"
fi
grep -v 'running with root privileges' "$work/lintian.txt" || true
echo "lintian on $(basename "$changes") and its packages: no error, no warning"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
root=$work/root
mkdir -p "$root"
for package in libvarnex1 libvarnex-dev python3-varnex varnex; do
  deb=$(ls "$work/${package}_${version}"_*.deb)
  echo "== $package: $(dpkg-deb -f "$deb" Depends)"
  # The listing read once, whole (a reader that stops early breaks the pipe).
  listing=$(dpkg-deb -c "$deb")
  awk '$6 !~ /\/$/ {print "   " $6 ($7 ? " " $7 " " $8 : "")}' <<< "$listing"
  # Its own doc directory, with the copyright file, and no other.
  others=$(awk '{print $6}' <<< "$listing" | grep '^\./usr/share/doc/[^/]*/' |
           grep -v "^\./usr/share/doc/$package/" || true)
  [[ -z $others ]] || fail "$package puts files in another package's doc directory: $others"
  grep -q "\./usr/share/doc/$package/copyright$" <<< "$listing" || fail "$package has no copyright file"
  dpkg-deb -x "$deb" "$root"
done

# What lintian does not assert: the development files tied to their
# library's exact version, and each package's changelogs those of the tree
# (the upstream CHANGELOG.md and debian/changelog, compressed).
dev_depends=$(dpkg-deb -f "$work/libvarnex-dev_${version}"_*.deb Depends)
grep -Eq "(^|, )libvarnex1 \(= $version\)(,|$)" <<< "$dev_depends" ||
  fail "libvarnex-dev does not depend on libvarnex1 (= $version): $dev_depends"
for package in libvarnex1 libvarnex-dev python3-varnex varnex; do
  doc=$root/usr/share/doc/$package
  [[ -f $doc/changelog.gz ]] && zcat "$doc/changelog.gz" | cmp -s - "$src/CHANGELOG.md" ||
    fail "$package does not install the upstream changelog (CHANGELOG.md) as changelog.gz"
  [[ -f $doc/changelog.Debian.gz ]] && zcat "$doc/changelog.Debian.gz" | cmp -s - "$src/debian/changelog" ||
    fail "$package does not install debian/changelog as changelog.Debian.gz"
done
echo "libvarnex-dev depends on libvarnex1 (= $version); every package carries both changelogs"

lib=$root/usr/lib/$multiarch/libvarnex.so.1
[[ -f $lib ]] || fail "libvarnex.so.1 is not in the multiarch directory /usr/lib/$multiarch"
for elf in "$lib" "$root/usr/bin/varnex"; do
  ! readelf -d "$elf" | grep -Eq 'R(UN)?PATH' || fail "$elf carries an RPATH or RUNPATH"
done
python3 "$src/tests/check_boundary.py" "$lib" nm readelf
python3 "$src/tests/glibc_floor.py" readelf --at-most 2.17 "$lib"
python3 "$src/tests/glibc_floor.py" readelf --at-most 2.34 "$root/usr/bin/varnex"
# The computed dependency on the C library is no newer than the floor.
libc=$(dpkg-deb -f "$work/libvarnex1_${version}"_*.deb Depends | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
dpkg --compare-versions "$libc" le 2.17 || fail "libvarnex1 depends on libc6 (>= $libc)"
# Every exported name in the symbols file.
dpkg-deb --ctrl-tarfile "$work/libvarnex1_${version}"_*.deb | tar -xO ./symbols > "$work/symbols"
for name in amed3_ med3r_ split_ hann_ smooth_ dgbfa_ dgbsl_ daxpy_ ddot_ dscal_ idamax_; do
  grep -q "^ $name@VARNEX_1 " "$work/symbols" || fail "symbols file lacks $name"
done
# The distribution's flags (-O2, hardening) give the golden results too.
"$digest" "$lib" > "$work/digest.txt"
python3 "$src/tests/digest/check_digest.py" "$src/tests/digest/golden.txt" "$work/digest.txt"

# A C consumer through the packaged pkg-config file, with the root as sysroot.
flags=$(PKG_CONFIG_PATH="$root/usr/lib/$multiarch/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$root" \
        pkg-config --cflags --libs varnex)
[[ $flags == *"-I$root/usr/include"* || $flags != *-I* ]] || fail "pkg-config: $flags"
# shellcheck disable=SC2086
cc -std=c11 -Wall -Werror "$src/tests/consumers/pkgconfig/main.c" -o "$work/consumer" -I"$root/usr/include" $flags
LD_LIBRARY_PATH="$root/usr/lib/$multiarch" "$work/consumer"
LD_LIBRARY_PATH="$root/usr/lib/$multiarch" "$root/usr/bin/varnex" smooth "$src/data/nile.csv" | sed -n 1,3p
if [[ -x /usr/bin/python3 ]]; then
  (cd "$work" && PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import importlib.metadata, sys, varnex, varnex._smoothers
assert varnex.library_path == sys.argv[1], varnex.library_path
assert varnex._smoothers.COMPILED, "python3-varnex runs its ctypes fallback"
assert varnex.smooth([4.0, 1, 3, 8, 2, 2, 9, 5]).tolist()[1] == 3.0380859375
assert importlib.metadata.version("varnex") == varnex.__version__, importlib.metadata.version("varnex")
print("python3-varnex:", varnex.__version__, "(its metadata too) loads", varnex.library_path, "and runs",
      varnex._smoothers._compiled.__file__)' "$lib")
fi
