#!/usr/bin/env bash
# Configures (when needed) and builds the CMake trees:
#   build/native  g++, Debug, pure library + unit tests under ASan/UBSan
#   build/win64   x86_64 MinGW-w64, -Os: dvwake.exe and the Windows tests (run under Wine)
#   build/win32   i686 MinGW-w64, -Os: the same for the 32-bit program (run under wine32)
# Usage: scripts/build.sh [--target TARGET ...] [native|win64|win32 ...]   (default: all three)
# Every tree is tried; the exit status is non-zero when any of them failed.
# Building needs no Wine: the win64 tests are listed when ctest runs them. A Windows tree needs the
# static PCRE2 that scripts/setup.sh cross-builds; without it this stops and says so.
# DW_BUILD_ROOT puts the trees into another folder (default build/; scripts/reproducible.sh builds
# the same trees side by side); the PCRE2 of build/deps serves them all.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${DW_BUILD_ROOT:-$root/build}"
target=()
trees=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --target) target+=(--target "$2"); shift 2 ;;
    native|win64|win32) trees+=("$1"); shift ;;
    *) echo "usage: $0 [--target TARGET] [native|win64|win32 ...]" >&2; exit 2 ;;
  esac
done
[[ ${#trees[@]} -gt 0 ]] || trees=(native win64 win32)

log() { printf 'build: %s\n' "$*"; }

# Built for size: the executables stay under 1 MB with every dialog and picture in (-O2 made the
# 32-bit one about 185 KB larger and its first paint no quicker).
release_flags=(-DCMAKE_BUILD_TYPE=Release
               "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG")

configure_args() {
  case $1 in
    native) echo -DCMAKE_BUILD_TYPE=Debug ;;
    win64)  printf '%s\n' -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
                          -DDW_PCRE2_PREFIX="$root/build/deps/win64" "${release_flags[@]}" ;;
    win32)  printf '%s\n' -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
                          -DDW_PCRE2_PREFIX="$root/build/deps/win32" -DDW_BUILD_TESTS=ON \
                          "${release_flags[@]}" ;;
  esac
}

build_tree() {
  local tree="$1" dir="$build_root/$1" args stamp
  mapfile -t args < <(configure_args "$tree")
  mkdir -p "$dir"
  # Configure only when the tree is new or was configured with other arguments; after that Ninja
  # re-runs CMake by itself when a CMakeLists.txt changes.
  stamp="$(printf '%s\n' "${args[@]}")"
  if [[ ! -f $dir/build.ninja || ! -f $dir/.configure-args || $(<"$dir/.configure-args") != "$stamp" ]]; then
    if [[ -f $dir/CMakeCache.txt ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"   # made with another generator
    fi
    log "configuring $tree"
    cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" || return 1
    printf '%s' "$stamp" >"$dir/.configure-args"
  fi
  log "building $tree"
  cmake --build "$dir" "${target[@]}"
}

failed=()
for tree in "${trees[@]}"; do
  mkdir -p "$build_root"
  if [[ $tree != native && ! -f $root/build/deps/$tree/lib/libpcre2-8.a ]]; then
    log "$tree needs PCRE2 for Windows, which is not built yet: run scripts/setup.sh first"
    failed+=("$tree")
    continue
  fi
  start=$SECONDS
  # One build per tree at a time, also across scripts started side by side.
  if (exec 9>"$build_root/.build-$tree.lock"; flock 9; build_tree "$tree"); then
    log "$tree done in $((SECONDS - start)) s"
  else
    log "$tree FAILED"
    failed+=("$tree")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  log "failed: ${failed[*]}"
  exit 1
fi
