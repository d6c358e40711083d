#!/usr/bin/env bash
# Builds and runs one consumer against an installed varnex.
# usage: run.sh cmake|pkgconfig|fortran PREFIX SOURCE_DIR WORK_DIR
set -euo pipefail
kind=$1 prefix=$2 src=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
libdir=$(dirname "$(find "$prefix" -name 'libvarnex.so.1' | head -n 1)")
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
case $kind in
  cmake)
    cmake -S "$src/cmake" -B "$work" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work" >/dev/null
    "$work/consumer" ;;
  pkgconfig)
    export PKG_CONFIG_PATH="$libdir/pkgconfig"
    # shellcheck disable=SC2046
    cc -std=c11 -Wall -Werror "$src/pkgconfig/main.c" -o "$work/consumer" $(pkg-config --cflags --libs varnex)
    "$work/consumer" ;;
  fortran)
    gfortran "$src/fortran/main.f" -o "$work/consumer" -L"$libdir" -lvarnex
    "$work/consumer" ;;
esac
