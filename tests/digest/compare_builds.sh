#!/usr/bin/env bash
# Builds the library several other ways and checks that each gives the
# golden digest: Clang instead of GCC, -O0 instead of -O3, -march=x86-64-v3,
# and 32-bit x86 with SSE2 arithmetic when its packages are installed.
#
# usage: tests/digest/compare_builds.sh [build-root]   (default build/variants)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=${1:-build/variants}
golden=tests/digest/golden.txt
status=0

variant() {  # name cc cxx build-type flags [i386 | set=<kernel set>]
  local name=$1 cc=$2 cxx=$3 type=$4 flags=$5 extra=${6:-}
  local dir=$root/$name
  local args=(-G Ninja -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx"
              -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
              -DVARNEX_BUILD_TESTS=OFF -DVARNEX_BUILD_BENCH=OFF -DVARNEX_BUILD_EXAMPLES=OFF)
  local targets=(varnex) pinned=""
  # A pinned build also runs its dispatch tests: the same bits cannot show
  # which set served.
  if [[ $extra == set=* ]]; then
    pinned=${extra#set=} extra=""
    args+=(-DVARNEX_KERNEL_SET="$pinned" -DVARNEX_BUILD_TESTS=ON)
    targets+=(differential_tests)
  fi
  [[ $extra == i386 ]] && args+=(-DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu -DCMAKE_SYSTEM_PROCESSOR=i686
                                   -DVARNEX_REFERENCE_BLAS_DIR=/usr/lib/i386-linux-gnu/blas)
  mkdir -p "$dir"
  # Quiet unless it fails: then the build's own output says why.
  if ! { cmake "${args[@]}" && cmake --build "$dir" --target "${targets[@]}"; } > "$dir.log" 2>&1; then
    tail -40 "$dir.log"
    echo "== $name ($cc, $type, flags: ${flags:-none}): the build FAILED"
    return 1
  fi
  # shellcheck disable=SC2086
  "$cc" $flags -O2 -std=c11 tests/digest/digest.c -o "$dir/digest" -ldl -lm
  "$dir/digest" "$dir/libvarnex.so.1" > "$dir/digest.txt"
  echo "== $name ($cc, $type, flags: ${flags:-none})"
  python3 tests/digest/check_digest.py "$golden" "$dir/digest.txt" ${extra:+--arch "$extra"} || status=1
  if [[ -n $pinned ]]; then
    if "$dir/tests/differential_tests" --gtest_filter='Dispatch.*' --gtest_brief=1 > "$dir/dispatch.log" 2>&1; then
      echo "   pinned to $pinned: the dispatch tests passed"
    else
      cat "$dir/dispatch.log"
      echo "   pinned to $pinned: the dispatch tests FAILED"
      status=1
    fi
  fi
}

variant gcc-O0 gcc g++ Debug ""
variant gcc-O3 gcc g++ Release ""
variant clang-O0 clang clang++ Debug ""
variant clang-O3 clang clang++ Release ""
variant gcc-x86-64-v3 gcc g++ Release "-march=x86-64-v3"
# Builds pinned to each kernel set (on a processor that lacks the set, the
# widest one it has serves).
for set in baseline sse4.1 avx2 avx512 blas; do
  variant "gcc-pinned-$set" gcc g++ Release "" "set=$set"
done
variant clang-x86-64-v3 clang clang++ Release "-march=x86-64-v3"
if [[ -f /usr/lib/i386-linux-gnu/blas/libblas.a ]] && echo 'int main(void){return 0;}' | gcc -m32 -x c - -o /dev/null 2>/dev/null; then
  variant i386-sse2 gcc g++ Release "-m32 -msse2 -mfpmath=sse" i386
else
  echo "== i386-sse2: skipped (g++-multilib and libblas-dev:i386 are not installed)"
fi
exit $status
