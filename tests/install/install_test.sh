#!/usr/bin/env bash
# Installs the build tree into a fresh prefix, checks the library's soname, then builds the host
# program against the prefix with pkg-config and with find_package(zqapi) and runs both.
# Arguments: build tree, work directory, host sources, C compiler, flags for compiling and linking.
set -euo pipefail
build=$1 work=$2 host=$3 cc=$4
read -r -a flags <<<"${5:-}"
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

pc=$(find "$prefix" -name zqapi.pc)
[ -n "$pc" ] || { echo "no zqapi.pc under $prefix"; exit 1; }
libdir=$(dirname "$(dirname "$pc")")
soname=$(readelf -d "$libdir/libzqapi.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libzqapi.so.0 ] || { echo "soname '$soname'"; exit 1; }
[ -e "$libdir/$soname" ] || { echo "no $soname in $libdir"; exit 1; }
[ -z "$(find "$prefix" -name '*.a')" ] || { echo "static archive installed"; exit 1; }

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
read -r -a pcflags <<<"$(pkg-config --cflags --libs zqapi)"
"$cc" "${flags[@]}" -o "$work/host_pkgconfig" "$host/main.c" "${pcflags[@]}" -Wl,-rpath,"$libdir"
"$work/host_pkgconfig"

cmake -S "$host" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${flags[*]}" >"$work/cmake.log"
cmake --build "$work/cmake" >>"$work/cmake.log"
"$work/cmake/host"
