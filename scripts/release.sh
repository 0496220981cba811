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
# Signing (Authenticode, see "Signing" below and README.md): DW_SIGN_PFX (the maker's code-signing
# certificate and key, a PKCS#12 file; unset: the release is not signed), DW_SIGN_PASSWORD_FILE (a
# file holding its password), DW_SIGN_TIMESTAMP_URL (an RFC 3161 timestamp server; unset: none).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${DW_BUILD_ROOT:-$root/build}"
out="${DW_RELEASE_DIR:-$root/build/release}"
archs=(win64 win32)

log() { printf 'release: %s\n' "$*"; }
die() { printf 'release: %s\n' "$*" >&2; exit 1; }

# ---- Signing ----
# With DW_SIGN_PFX every executable of the release gets an Authenticode signature (SHA-256, by
# scripts/sign.sh): each dvwake.exe before it is zipped or packed (for the installer: CPack's
# pre-build script cmake/package-sign.cmake), each uninstaller before makensis packs it
# (!uninstfinalize in cmake/NSIS.template.in) and each installer. The signing time is
# SOURCE_DATE_EPOCH, so without a timestamp two runs give the same bytes. The password is only
# ever read from its file by openssl and osslsigncode; it is on no command line and in no log.
signing=""        # how the release is signed, for the summary; empty: not signed
cpack_signing=()  # what tells CPack (and through it makensis) to sign

# Checks the settings before anything is built and passes them on to scripts/sign.sh.
signing_setup() {
  [[ -n ${DW_SIGN_PFX:-} ]] || return 0
  [[ -f $DW_SIGN_PFX && -r $DW_SIGN_PFX ]] || die "DW_SIGN_PFX: no readable file $DW_SIGN_PFX"
  DW_SIGN_PFX="$(realpath "$DW_SIGN_PFX")"
  local pass=(-passin pass:)  # a PKCS#12 file without password
  if [[ -n ${DW_SIGN_PASSWORD_FILE:-} ]]; then
    [[ -f $DW_SIGN_PASSWORD_FILE && -r $DW_SIGN_PASSWORD_FILE ]] ||
      die "DW_SIGN_PASSWORD_FILE: no readable file $DW_SIGN_PASSWORD_FILE"
    DW_SIGN_PASSWORD_FILE="$(realpath "$DW_SIGN_PASSWORD_FILE")"
    pass=(-passin "file:$DW_SIGN_PASSWORD_FILE")
  fi
  if [[ -n ${DW_SIGN_TIMESTAMP_URL:-} && ! $DW_SIGN_TIMESTAMP_URL =~ ^https?://[^[:space:]]+$ ]]; then
    die "DW_SIGN_TIMESTAMP_URL is not an http or https address: $DW_SIGN_TIMESTAMP_URL"
  fi
  command -v osslsigncode >/dev/null || die "osslsigncode is not installed (scripts/setup.sh installs it)"
  # makensis hands the uninstaller to scripts/sign.sh through a shell command line.
  [[ $root != *[\"\'\$\`\\]* ]] || die "cannot sign from a checkout whose path holds quotes, \$, \` or \\"
  # The signer's certificate: reading it proves the password right before anything is built.
  # (Files made by older tools need OpenSSL's legacy algorithms.)
  local cert subject until
  cert="$(openssl pkcs12 -in "$DW_SIGN_PFX" "${pass[@]}" -nokeys -clcerts 2>/dev/null ||
          openssl pkcs12 -legacy -in "$DW_SIGN_PFX" "${pass[@]}" -nokeys -clcerts 2>/dev/null)" &&
    subject="$(openssl x509 -noout -subject <<<"$cert" 2>/dev/null)" &&
    until="$(openssl x509 -noout -enddate <<<"$cert" 2>/dev/null)" ||
    die "cannot read the certificate in $DW_SIGN_PFX (a PKCS#12 file? the password in DW_SIGN_PASSWORD_FILE?)"
  subject="${subject#subject=} (valid until ${until#notAfter=})"
  export DW_SIGN_PFX DW_SIGN_PASSWORD_FILE DW_SIGN_TIMESTAMP_URL
  if [[ -n ${DW_SIGN_TIMESTAMP_URL:-} ]]; then
    signing="signed by $subject; timestamps from $DW_SIGN_TIMESTAMP_URL"
  else
    signing="signed by $subject; no timestamp: the signatures stop validating when the certificate expires"
  fi
  cpack_signing=(-D CPACK_DW_SIGN=ON)
}

# Signs FILE in place (NAME: the program name the signature carries) when the release is signed.
sign_file() {
  [[ -n $signing ]] || return 0
  bash "$root/scripts/sign.sh" "$1" "$2" || die "signing $1 failed"
}

if [[ ${DW_SKIP_SETUP:-} != 1 ]]; then
  bash "$root/scripts/setup.sh" || die "scripts/setup.sh failed"
fi
signing_setup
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
  product="$(sed -nE 's/^set\(CPACK_PACKAGE_NAME "([^"]+)"\)$/\1/p' "$tree/CPackConfig.cmake")"

  # Installer: CPack stages the files and runs makensis on cmake/NSIS.template.in.
  rm -rf "$tree/packages"
  # CPack goes on after a pre-build script failed (cmake/package-*.cmake); its error is in the log.
  (cd "$tree" && cpack -G NSIS "${cpack_signing[@]}" >"$tree/cpack-nsis.log" 2>&1 &&
     ! grep -q '^CMake Error' "$tree/cpack-nsis.log") ||
    { tail -n 30 "$tree/cpack-nsis.log" "$tree"/packages/_CPack_Packages/*/NSIS/NSISOutput.log >&2 2>/dev/null
      die "the $arch installer failed (see $tree/cpack-nsis.log)"; }
  sign_file "$tree/packages/$name-setup.exe" "$product setup"

  # Portable zip: what `install` puts into the program's folder, packed in a fixed order.
  stage="$tree/packages/stage"
  cmake --install "$tree" --prefix "$stage" >/dev/null || die "installing $arch into $stage failed"
  sign_file "$stage/dvwake.exe" "$product"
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
unsigned='not signed: DW_SIGN_PFX names no code-signing certificate (README.md, "Signed releases")'
log "${signing:-$unsigned}"
