#!/usr/bin/env bash
# Builds and runs one consumer against an installed varnex.
# usage: run.sh cmake|pkgconfig|cxx|fortran|fortran-cmake PREFIX SOURCE_DIR WORK_DIR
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
    flags=$(pkg-config --cflags --libs varnex)
    [[ $flags == *-I"$prefix"/include* && $flags == *-L"$libdir"\ * ]] || { echo "pkg-config: $flags"; exit 1; }
    [[ $flags != *..* && $flags != *//* ]] || { echo "pkg-config paths not normalised: $flags"; exit 1; }
    # shellcheck disable=SC2046
    cc -std=c11 -Wall -Werror "$src/pkgconfig/main.c" -o "$work/consumer" $(pkg-config --cflags --libs varnex)
    "$work/consumer" ;;
  cxx)
    # C++ below C++20 (g++ 12's default is gnu++17) stops at the header's
    # own message; with -std=c++20 the strictest warnings stay silent.
    export PKG_CONFIG_PATH="$libdir/pkgconfig"
    for cxx in g++ clang++; do
      # shellcheck disable=SC2046
      if "$cxx" "$src/pkgconfig/main.cpp" -o "$work/old" $(pkg-config --cflags --libs varnex) 2> "$work/old.log"; then
        echo "$cxx with its default standard compiled varnex.hpp"; exit 1
      fi
      grep -m1 'error' "$work/old.log" | grep -q 'varnex.hpp:.*error: .*varnex.hpp needs C++20 or later' ||
        { cat "$work/old.log"; echo "$cxx: the first error is not the header's message"; exit 1; }
      [[ $cxx == g++ ]] && head -3 "$work/old.log"
      # shellcheck disable=SC2046
      "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror \
        "$src/pkgconfig/main.cpp" -o "$work/consumer" $(pkg-config --cflags --libs varnex)
      "$work/consumer"
    done ;;
  fortran)
    gfortran "$src/fortran/main.f" -o "$work/consumer" -L"$libdir" -lvarnex
    "$work/consumer" ;;
  fortran-cmake)
    cmake -S "$src/fortran_cmake" -B "$work" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work" >/dev/null
    "$work/consumer"
    # Without Fortran enabled, COMPONENTS fortran is refused with the reason.
    mkdir -p "$work/no-fortran"
    printf 'cmake_minimum_required(VERSION 3.25)\nproject(p C)\nfind_package(varnex REQUIRED COMPONENTS fortran)\n' \
      > "$work/no-fortran/CMakeLists.txt"
    if cmake -S "$work/no-fortran" -B "$work/no-fortran/build" -DCMAKE_PREFIX_PATH="$prefix" > "$work/no-fortran.log" 2>&1; then
      echo "COMPONENTS fortran accepted without Fortran"; exit 1
    fi
    grep -q "varnex::fortran needs Fortran enabled" "$work/no-fortran.log" || { cat "$work/no-fortran.log"; exit 1; } ;;
esac
