#!/usr/bin/env bash
# Builds the release files of both Windows trees and writes them to build/release/:
#   Drivewake-<major>.<minor>-win64.zip        portable: dvwake.exe and what dist/ holds
#   Drivewake-<major>.<minor>-win32.zip
#   Drivewake-<major>.<minor>-win64-setup.exe  per-user installers (NSIS through CPack)
#   Drivewake-<major>.<minor>-win32-setup.exe
# and what describes them for download and package managers (scripts/manifests.py):
#   SHA256SUMS                                 the four files' SHA-256, as `sha256sum -c` reads them
#   Quarvel.Drivewake.yaml, Quarvel.Drivewake.installer.yaml, Quarvel.Drivewake.locale.en-US.yaml
#                                              winget manifests of the installers
#   drivewake.json                             Scoop manifest of the zips
# Usage: scripts/release.sh
# Installs what is missing (scripts/setup.sh), then builds dvwake.exe in build/win64 and build/win32
# (scripts/build.sh, the same trees the tests use). Names and version come from CMakeLists.txt.
# Every file in the zips and installers gets one fixed time: SOURCE_DATE_EPOCH when set, else the
# time of the last commit, so two builds of one commit give the same bytes (scripts/reproducible.sh).
# Environment: DW_BUILD_ROOT (folder of the trees, default build/), DW_RELEASE_DIR (output folder,
# default build/release/), DW_SKIP_SETUP=1 (do not run scripts/setup.sh), DW_DOWNLOAD_URL (the
# maker's download folder that the manifests name, default https://<ServiceHost>/download/).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${DW_BUILD_ROOT:-$root/build}"
out="${DW_RELEASE_DIR:-$root/build/release}"
archs=(win64 win32)

log() { printf 'release: %s\n' "$*"; }
die() { printf 'release: %s\n' "$*" >&2; exit 1; }

if [[ ${DW_SKIP_SETUP:-} != 1 ]]; then
  bash "$root/scripts/setup.sh" || die "scripts/setup.sh failed"
fi
bash "$root/scripts/build.sh" --target dvwake --target startcheck "${archs[@]}" || die "the build failed"

# No program is packed that does not start: each architecture's dvwake.exe is started once, in a
# copy of its folder and in a Wine prefix made for this run (no settings, no registry values of
# an earlier run), and must paint its main window, stay up, and end cleanly when closed
# (scripts/startcheck.cpp). Where the kernel does not run 32-bit code (build/kernel32bit, written
# by scripts/setup.sh) the 32-bit program cannot be started here: the release then stops, unless
# DW_START_CHECK_SKIP=win32 says to pack it unchecked.
# shellcheck source=winebed.sh
. "$root/scripts/winebed.sh"
start_check() {
  local arch="$1" tree="$build_root/$1" copy rc=0
  if [[ $arch == win32 && $(cat "$root/build/kernel32bit" 2>/dev/null) != yes ]]; then
    if [[ ${DW_START_CHECK_SKIP:-} == win32 ]]; then
      log "win32/dvwake.exe is packed without its start check: this kernel does not run 32-bit programs"
      return 0
    fi
    die "cannot start win32/dvwake.exe here ($(cat "$root/build/kernel32bit" 2>/dev/null || echo "kernel not probed")); DW_START_CHECK_SKIP=win32 packs it unchecked"
  fi
  copy="$tree/packages/startcheck"
  rm -rf "$copy"
  cmake --install "$tree" --prefix "$copy" >/dev/null || die "installing $arch into $copy failed"
  wine "$build_root/win64/startcheck.exe" "$(winepath -w "$copy/dvwake.exe")" </dev/null || rc=$?
  rm -rf "$copy"
  [[ $rc -eq 0 ]] || die "$arch/dvwake.exe does not start cleanly (see above): nothing was packed"
}
trap 'dw_bed_stop release' EXIT
dw_bed_env release
rm -rf "$WINEPREFIX"
dw_bed_start release >/dev/null || die "the Wine prefix for the start check could not be made"
for arch in "${archs[@]}"; do start_check "$arch"; done
dw_bed_stop release
trap - EXIT

if [[ ! ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)"
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || SOURCE_DATE_EPOCH=1767225600  # 2026-01-01, no git
fi
export SOURCE_DATE_EPOCH TZ=UTC

mkdir -p "$out"
made=()
for arch in "${archs[@]}"; do
  tree="$build_root/$arch"
  # The package name as CMake configured it, e.g. Drivewake-5.1-win64.
  name="$(sed -nE 's/^set\(CPACK_DW_PACKAGE_BASE "([^"]+)"\)$/\1/p' "$tree/CPackConfig.cmake")"
  [[ -n $name ]] || die "no package name in $tree/CPackConfig.cmake"

  # Installer: CPack stages the files and runs makensis on cmake/NSIS.template.in.
  rm -rf "$tree/packages"
  (cd "$tree" && cpack -G NSIS >"$tree/cpack-nsis.log" 2>&1) ||
    { tail -n 30 "$tree/cpack-nsis.log" "$tree"/packages/_CPack_Packages/*/NSIS/NSISOutput.log >&2 2>/dev/null
      die "the $arch installer failed (see $tree/cpack-nsis.log)"; }

  # Portable zip: what `install` puts into the program's folder, packed in a fixed order.
  stage="$tree/packages/stage"
  cmake --install "$tree" --prefix "$stage" >/dev/null || die "installing $arch into $stage failed"
  python3 "$root/scripts/ziptree.py" "$stage" "$tree/packages/$name.zip" "$SOURCE_DATE_EPOCH" ||
    die "packing $name.zip failed"
  rm -rf "$stage"

  # Both stay in the tree too (the tests take the installer from there).
  for f in "$name.zip" "$name-setup.exe"; do
    cp "$tree/packages/$f" "$out/"
    made+=("$f")
  done
done

# Checksums and manifests. The NSIS script that CPack made each installer from stays in the tree.
written="$(python3 "$root/scripts/manifests.py" "$out" "${DW_DOWNLOAD_URL:-}" "$build_root/win64" "$build_root/win32")" ||
  die "writing the checksums and manifests failed"
mapfile -t -O "${#made[@]}" made <<<"$written"

log "wrote to ${out#"$root"/}/:"
for f in "${made[@]}"; do printf '  %-36s %9d bytes\n' "$f" "$(stat -c %s "$out/$f")"; done
for arch in "${archs[@]}"; do
  printf '  (%s/dvwake.exe: %d bytes)\n' "$arch" "$(stat -c %s "$build_root/$arch/dvwake.exe")"
done
