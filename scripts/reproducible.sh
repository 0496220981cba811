#!/usr/bin/env bash
# Checks that the release is reproducible: builds it twice from this checkout, in two fresh trees
# in separate folders of different names (build/repro/one and build/repro/second-tree), and
# compares the results byte for byte. The executables, the zips and the manifests of the zips must
# be identical; the installers, and what holds their hashes (SHA256SUMS, the winget installer
# manifest), are compared and reported, but do not decide the result.
# Both builds are signed (scripts/release.sh): with the maker's certificate when DW_SIGN_PFX (and
# DW_SIGN_PASSWORD_FILE) are set, else with a throw-away one (tests/release/make_signer.sh). They
# are signed without timestamps: a timestamp holds the server's own time and serial number, so
# timestamped files can never be identical.
# Usage: scripts/reproducible.sh        (two full builds of both Windows trees: about 10 minutes)
# Exit status: 0 when every executable and zip is identical.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$root/build/repro"
sides=(one second-tree)
began=$SECONDS

log() { printf 'reproducible: %s\n' "$*"; }

bash "$root/scripts/setup.sh"
rm -rf "$work"
if [[ -z ${DW_SIGN_PFX:-} ]]; then
  bash "$root/tests/release/make_signer.sh" "$work/signer"
  export DW_SIGN_PFX="$work/signer/signer.pfx" DW_SIGN_PASSWORD_FILE="$work/signer/password"
  log "signing with a throw-away certificate"
fi
[[ -n ${DW_SIGN_TIMESTAMP_URL:-} ]] && log "signing without the timestamps of DW_SIGN_TIMESTAMP_URL"
unset DW_SIGN_TIMESTAMP_URL
for side in "${sides[@]}"; do
  log "building in ${work#"$root"/}/$side"
  DW_BUILD_ROOT="$work/$side" DW_RELEASE_DIR="$work/$side/release" DW_SKIP_SETUP=1 \
    bash "$root/scripts/release.sh" >"$work.$side.log" 2>&1 ||
    { tail -n 30 "$work.$side.log" >&2; log "the build in $side failed (see $work.$side.log)"; exit 1; }
done

a="$work/${sides[0]}" b="$work/${sides[1]}"
files=()
for arch in win64 win32; do files+=("$arch/dvwake.exe"); done
while IFS= read -r f; do files+=("release/$f"); done < <(cd "$a" && find release -type f -printf '%P\n' | sort)

bad=0
for f in "${files[@]}"; do
  required=1
  [[ $f == *-setup.exe || $f == */SHA256SUMS || $f == *.installer.yaml ]] && required=0
  if [[ ! -f $b/$f ]]; then
    verdict="MISSING in ${sides[1]}"
  elif cmp -s "$a/$f" "$b/$f"; then
    verdict="identical ($(sha256sum <"$a/$f" | cut -c1-16))"
  else
    verdict="DIFFERENT ($(cmp "$a/$f" "$b/$f" | head -n 1 | sed 's/.*: //'))"
  fi
  [[ $verdict == identical* ]] || { [[ $required -eq 1 ]] && bad=$((bad + 1)); }
  [[ $required -eq 1 ]] || verdict+="  (installer or its hash: not required)"
  printf '  %-42s %s\n' "$f" "$verdict"
done

log "took $((SECONDS - began)) s"
if [[ $bad -gt 0 ]]; then
  log "FAILED: $bad executable(s), zip(s) or manifest(s) differ between the two builds"
  exit 1
fi
log "passed: the executables, zips and manifests of the zips of the two builds are identical (signed)"
