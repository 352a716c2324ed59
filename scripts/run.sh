#!/usr/bin/env bash
# Installs what is missing, builds the library in release mode and runs the demo host, which
# loads the library with dlopen as a host server does.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCH=OFF >/dev/null
cmake --build "$build" --target zqapi zq_demo_host
"$build/examples/zq_demo_host" "$build/libzqapi.so"
