#!/usr/bin/env bash
# The test command: installs what is missing, builds every tree, makes the release packages and
# checks the zips, checksums and manifests, starts the Wine test bed, runs the native unit tests
# and the Windows tests (unit, Win32 and end-to-end, the installer among them, under Wine) of the
# 64-bit and then of the 32-bit build, then the fuzzers. It prints each tree's counts and ends
# with one line: "N passed, N failed[, N skipped]".
# A tree that does not build counts as one failure (its tests cannot run). Where the kernel does
# not run 32-bit code (scripts/setup.sh probes it), the 32-bit tests count as skipped.
# Environment: CTEST_TIMEOUT (seconds per test, default 300), FUZZ_SECONDS (see scripts/fuzz.sh),
# CTEST_ARGS (extra ctest arguments for every tree, e.g. "-R Drive").
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
began=$SECONDS

# The time of each phase, printed when it ends and once more before the summary.
phase_began=$SECONDS
phase_times=()
phase_done() {
  local took=$((SECONDS - phase_began))
  phase_times+=("$(printf '%-18s %5d s' "$1" "$took")")
  echo "test: $1 took $took s"
  phase_began=$SECONDS
}

mkdir -p build
# One test run per checkout at a time: the runs would share build trees and the Wine prefix.
exec 9>build/.test.lock
if ! flock -n 9; then
  echo "test: another test run of this checkout is going on; waiting for it"
  flock 9
  phase_began=$SECONDS
fi

if ! bash scripts/setup.sh; then
  echo "test: scripts/setup.sh failed; nothing was built or run"
  echo "0 passed, 1 failed"
  exit 1
fi
phase_done installs

passed=0 failed=0 skipped=0
notes=()

# Counts per tree, for the lines before the summary: tally TREE PASSED FAILED SKIPPED.
declare -A tree_counts=() tree_total=()
tally() {
  local tree="$1" p="$2" f="$3" s="$4" old op of os
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
  old="${tree_counts[$tree]:-0 0 0}"
  read -r op of os <<<"$old"
  tree_counts[$tree]="$((op + p)) $((of + f)) $((os + s))"
}
counts_of() {
  local p f s text
  read -r p f s <<<"${tree_counts[$1]:-0 0 0}"
  text="$p passed, $f failed"
  [[ $s -gt 0 ]] && text+=", $s skipped"
  echo "$text"
}

# shellcheck source=winebed.sh
. scripts/winebed.sh
trap 'dw_bed_stop test' EXIT
bed=1
if ! dw_bed_start test; then
  bed=0
  tally win64 0 1 0
  notes+=("the Wine test bed did not start; the Windows tests were not run")
fi
phase_done "Wine test bed"

declare -A broken=()
for tree in native win64 win32; do
  if ! bash scripts/build.sh "$tree"; then
    broken[$tree]=1
    tally "$tree" 0 1 0
    notes+=("build/$tree did not build")
  fi
done
built() { [[ -z ${broken[$1]:-} ]]; }
phase_done builds

# The release packages, made once from the trees just built and signed with a throw-away
# certificate (tests/release/make_signer.sh). The zips, the checksums, the manifests and the
# signatures are checked here (one test each); the end-to-end tests of each Windows tree install
# and uninstall the installer that this leaves in build/<tree>/packages. Old packages go first,
# so that none is tested by mistake. Where strace can trace, it records every command the release
# runs with its environment, so that the signature check can look for the password there too.
rm -rf build/win64/packages build/win32/packages build/release build/release-trace.txt
if built win64 && built win32; then
  echo "== release packages"
  # Where the kernel does not run 32-bit code, the release packs the 32-bit program without
  # starting it first (it says so).
  start_skip=""
  [[ $(cat build/kernel32bit 2>/dev/null) == yes ]] || start_skip=win32
  signer="$root/build/test-signer"
  trace=()
  if strace -f -o /dev/null true >/dev/null 2>&1; then
    trace=(strace -f -qq -e trace=execve -v -s 1000000 -o build/release-trace.txt)
  else
    notes+=("strace cannot trace here: the password was looked for in the release's logs only")
  fi
  if bash tests/release/make_signer.sh "$signer" &&
     DW_SIGN_PFX="$signer/signer.pfx" DW_SIGN_PASSWORD_FILE="$signer/password" DW_SKIP_SETUP=1 \
     DW_START_CHECK_SKIP="$start_skip" "${trace[@]}" bash scripts/release.sh </dev/null 2>&1 |
       tee build/release-output.txt; then
    out="$root/build/release-check.txt"
    python3 tests/release/check_zips.py dist build/release/*.zip </dev/null 2>&1 | tee "$out" || true
    nfail="$(grep -c '^FAIL ' "$out" || true)"
    [[ $(grep -cE '^(PASS|FAIL) ' "$out" || true) -eq 2 ]] || { nfail=$((nfail + 1)); notes+=("the zip check did not check two zips"); }
    tally release "$(grep -c '^PASS ' "$out" || true)" "$nfail" 0
    # The checksums and the four manifests: one test each.
    out="$root/build/release-manifests.txt"
    python3 tests/release/check_manifests.py . build/release build/win64 </dev/null 2>&1 | tee "$out" || true
    nfail="$(grep -c '^FAIL ' "$out" || true)"
    [[ $(grep -cE '^(PASS|FAIL) ' "$out" || true) -eq 5 ]] || { nfail=$((nfail + 1)); notes+=("the manifest check did not check five files"); }
    tally release "$(grep -c '^PASS ' "$out" || true)" "$nfail" 0
    # The signatures: the programs in the zips, the installers, what each installer writes under
    # Wine (the 32-bit one where the kernel runs 32-bit code), a changed file and another CA, a
    # timestamp from a loopback timestamp server, and the password in no command, environment or
    # log of the release.
    out="$root/build/release-signatures.txt"
    checks=(. "$signer" build/release)
    installs=0
    if [[ $bed -eq 1 ]]; then
      checks+=(--install win64)
      installs=1
      if [[ $(cat build/kernel32bit 2>/dev/null) == yes ]]; then checks+=(--install win32); installs=2; fi
    fi
    for f in build/release-output.txt build/release-trace.txt build/win64/cpack-nsis.log build/win32/cpack-nsis.log build/release/*; do
      [[ -f $f ]] && checks+=(--secret-free "$f")
    done
    python3 tests/release/check_signatures.py "${checks[@]}" </dev/null 2>&1 | tee "$out" || true
    nfail="$(grep -c '^FAIL ' "$out" || true)"
    want=$((7 + installs))  # two zips, two installers, the installs, tampering, timestamp, password
    [[ $(grep -cE '^(PASS|FAIL) ' "$out" || true) -eq $want ]] || { nfail=$((nfail + 1)); notes+=("the signature check did not make its $want checks"); }
    tally release "$(grep -c '^PASS ' "$out" || true)" "$nfail" 0
  else
    tally release 0 1 0
    notes+=("scripts/release.sh failed: no release packages")
  fi
fi
phase_done "release packages"

# Runs ctest in a tree and adds its results to the counts. ctest's own summary line gives the
# number run (skipped tests included, disabled ones not) and the number failed; skipped and
# disabled tests are listed under "did not run".
run_ctest() {
  local tree="$1" jobs="$2" out rc=0 line total nfail nskip
  out="$root/build/$tree/ctest-output.txt"
  echo "== ctest in build/$tree"
  # shellcheck disable=SC2086
  ctest --test-dir "build/$tree" --output-on-failure --timeout "${CTEST_TIMEOUT:-300}" -j "$jobs" \
        ${CTEST_ARGS:-} </dev/null 2>&1 | tee "$out" || rc=$?
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -n 1 || true)"
  if [[ -z $line ]]; then
    if grep -q '^No tests were found' "$out"; then
      notes+=("build/$tree has no tests")
      return 0
    fi
    tally "$tree" 0 1 0
    notes+=("ctest in build/$tree did not finish (exit $rc)")
    return 0
  fi
  total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")"
  nfail="$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")"
  nskip="$(sed -n '/tests passed, .* failed out of/,$p' "$out" | grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' || true)"
  ndisabled="$(sed -n '/tests passed, .* failed out of/,$p' "$out" | grep -cE '^[[:space:]]+[0-9]+ - .* \(Disabled\)$' || true)"
  tally "$tree" $((total - nfail - nskip)) "$nfail" $((nskip + ndisabled))
  tree_total[$tree]=$total
  # The failed tests by name, so the end of the output says which ones they were.
  local name
  while read -r name; do
    [[ -n $name ]] && notes+=("failed in build/$tree: $name")
  done < <(sed -n '/tests passed, .* failed out of/,$p' "$out" |
           sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Not Run)\)$/\1/p')
}


built native && run_ctest native "$(nproc)"
phase_done "native tests"
# End-to-end tests are marked RUN_SERIAL, so ctest runs them one at a time even with -j2.
built win64 && [[ $bed -eq 1 ]] && run_ctest win64 2
phase_done "64-bit Windows tests"
# The same tests against the 32-bit build, in the same prefix (wine32 beside wine64), where the
# kernel runs 32-bit code (scripts/setup.sh probes it). Where it does not, they count as skipped,
# as many as the 64-bit tree ran, with the reason.
kernel32="$(cat build/kernel32bit 2>/dev/null || echo "no: scripts/setup.sh did not probe the kernel")"
if [[ $kernel32 == yes ]]; then
  built win32 && [[ $bed -eq 1 ]] && run_ctest win32 2
else
  tally win32 0 0 "${tree_total[win64]:-1}"
  notes+=("the 32-bit Windows tests were skipped: ${kernel32#no: }")
fi
phase_done "32-bit Windows tests"

# Fuzzers: each one counts as one test.
if [[ -f scripts/fuzz.sh ]]; then
  echo "== fuzzers"
  out="$root/build/fuzz-output.txt"
  mkdir -p build
  rc=0
  bash scripts/fuzz.sh </dev/null 2>&1 | tee "$out" || rc=$?
  started="$(grep -cE '^== [^ ]+: [0-9]+s$' "$out" || true)"
  nfail="$(grep -cE '^== [^ ]+ FAILED' "$out" || true)"
  if [[ $rc -ne 0 && $nfail -eq 0 ]]; then
    nfail=1
    notes+=("scripts/fuzz.sh failed (exit $rc)")
  fi
  tally fuzz $((started > nfail ? started - nfail : 0)) "$nfail" 0
  phase_done fuzzers
fi

trap - EXIT
dw_bed_stop test

for n in "${notes[@]}"; do echo "test: $n"; done
for t in "${phase_times[@]}"; do echo "test: time of $t"; done
echo "test: release checks: $(counts_of release)"
echo "test: native tests (build/native): $(counts_of native)"
echo "test: 64-bit Windows tests (build/win64): $(counts_of win64)"
echo "test: 32-bit Windows tests (build/win32): $(counts_of win32)"
echo "test: fuzzers: $(counts_of fuzz)"
echo "test: took $((SECONDS - began)) s"
summary="$passed passed, $failed failed"
[[ $skipped -gt 0 ]] && summary+=", $skipped skipped"
echo "$summary"
[[ $failed -eq 0 ]]
