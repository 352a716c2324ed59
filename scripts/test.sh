#!/usr/bin/env bash
# The whole test suite: gcc with ASan+UBSan, clang with ASan+UBSan and the fuzzers, and the
# threaded tests under TSan. Exits non-zero on any failure or sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
jobs=${ZQ_JOBS:-$(nproc)}  # ZQ_JOBS lowers it on a shared machine
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_WERROR=ON "$@" >/dev/null
}
run_ctest() {  # build dir, extra ctest arguments...
  local dir=$1
  shift
  ctest --test-dir "$dir" -j"$jobs" --timeout 600 --output-on-failure "$@"
}

echo "== gcc, address + undefined"
configure "$root/build/asan" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DZQ_SANITIZE=address,undefined
cmake --build "$root/build/asan" -j"$jobs"
run_ctest "$root/build/asan"

echo "== clang, address + undefined, fuzzers"
configure "$root/build/clang" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZQ_SANITIZE=address,undefined -DZQ_FUZZ=ON
cmake --build "$root/build/clang" -j"$jobs"
run_ctest "$root/build/clang"

echo "== gcc, thread"
configure "$root/build/tsan" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DZQ_SANITIZE=thread -DZQ_BENCH=OFF
cmake --build "$root/build/tsan" -j"$jobs" --target thread_tests
run_ctest "$root/build/tsan" -L threads --no-tests=ignore

echo "all tests passed"
