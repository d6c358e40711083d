#!/usr/bin/env bash
# A sysroot of Debian's s390x packages for the big-endian cross build:
# downloaded through a private apt state (this machine's package database and
# sources are left alone) and unpacked with dpkg -x. Nothing is installed.
# Made once; kept while the package list below is unchanged.
#
# usage: make_sysroot.sh SYSROOT_DIR   (exits 3 when the archive cannot provide the packages)
set -euo pipefail
root=$(realpath -m "$1")
packages=(libc6 libc6-dev linux-libc-dev libcrypt1 libcrypt-dev libgcc-s1 libgcc-12-dev libstdc++6 libstdc++-12-dev
          libgomp1 libatomic1 libitm1 libasan8 libubsan1 libgfortran5 libblas3 libblas-dev liblapack3 liblapack-dev
          libgtest-dev)
stamp="${packages[*]}"
if [[ -f $root/.packages && $(cat "$root/.packages") == "$stamp" ]]; then
  exit 0
fi
state=$root.apt
rm -rf "$root" "$state"
mkdir -p "$state/lists/partial" "$state/archives/partial" "$state/debs" "$root"
: > "$state/status"
echo "deb [arch=s390x signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  > "$state/sources.list"
apt_options=(-o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$state/lists" -o Dir::Cache::Archives="$state/archives"
             -o Dir::State::Status="$state/status" -o APT::Architecture=s390x -o APT::Architectures::=s390x
             -o APT::Sandbox::User=root)
if ! apt-get "${apt_options[@]}" update > "$state/update.log" 2>&1 ||
   ! (cd "$state/debs" && apt-get "${apt_options[@]}" download "${packages[@]}") > "$state/download.log" 2>&1; then
  tail -5 "$state/update.log" "$state/download.log" 2>/dev/null || true
  exit 3
fi
for deb in "$state"/debs/*.deb; do
  dpkg-deb -x "$deb" "$root"
done
# Links to absolute paths (libm.so -> /lib/s390x-linux-gnu/libm.so.6) made
# to point inside the sysroot.
while IFS= read -r -d '' link; do
  ln -sfr "$root$(readlink "$link")" "$link"
done < <(find "$root" -type l -lname '/*' -print0)
# What update-alternatives would have linked: the reference BLAS and LAPACK.
for lib in blas/libblas.so.3 lapack/liblapack.so.3; do
  ln -sf "$lib" "$root/usr/lib/s390x-linux-gnu/$(basename "$lib")"
done
rm -rf "$state"
echo "$stamp" > "$root/.packages"
echo "s390x sysroot: ${#packages[@]} packages in $root"
