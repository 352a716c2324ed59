#!/usr/bin/env bash
# Installs what is missing, builds the library in release mode and runs the example program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCH=OFF >/dev/null
cmake --build "$build" --target zq_demo
"$build/examples/zq_demo"
