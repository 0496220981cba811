#!/usr/bin/env bash
# The soak at full length: the end-to-end soak test (tests/e2e/soak_test.cpp) run on the real
# dvwake.exe under Wine with 50 openings and closings of each dialog (the about box's rain running
# 3 seconds each time), 300 write cycles at the shortest interval (10 s) on three drives of which
# one comes and goes while the file options take turns, every option of the Options menu changed
# through the menu, and 10 minutes of idle with the default refresh at the end; then 100 cycles
# with a fourth drive whose writes are slow, slower than the interval or failing (the slow file
# system of the end-to-end tests). It prints what the program holds after the warm-up and at the
# end, the growth per opening of each dialog, per 1,000 write cycles, per hour of idle and per 100
# slow cycles, and how late the writes came. The tests' bounds apply as in the test command, so
# its last line says whether they held.
#
#   bench/soak.sh
#
# Environment: DW_SOAK_ROUNDS (openings of each dialog, default 50), DW_SOAK_CYCLES (write cycles,
# default 300), DW_SOAK_IDLE (seconds of idle, default 600), DW_SOAK_RAIN_MS (default 3000),
# DW_SOAK_SLOW_CYCLES (cycles with the slow drive, default 100), DW_XVFB_FROM (first X display
# number tried when DISPLAY is unset, default 98).
# Needs the win64 tree (built here when its targets are missing or old), what the test web
# service needs and FUSE for the slow drive (scripts/setup.sh installs them; without FUSE the
# slow-drive test skips). Takes about 90 minutes with the defaults.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="$root/build/win64"
out_dir="$root/build/bench"

# shellcheck source-path=SCRIPTDIR source=common.sh
. "$root/bench/common.sh"

export DW_SOAK_ROUNDS="${DW_SOAK_ROUNDS:-50}"
export DW_SOAK_CYCLES="${DW_SOAK_CYCLES:-300}"
export DW_SOAK_IDLE="${DW_SOAK_IDLE:-600}"
export DW_SOAK_RAIN_MS="${DW_SOAK_RAIN_MS:-3000}"
export DW_SOAK_SLOW_CYCLES="${DW_SOAK_SLOW_CYCLES:-100}"
for n in DW_SOAK_ROUNDS DW_SOAK_CYCLES DW_SOAK_IDLE DW_SOAK_RAIN_MS DW_SOAK_SLOW_CYCLES; do
  [[ ${!n} =~ ^[0-9]+$ ]] || die "$n must be a number"
done
for tool in wine wineserver Xvfb xdpyinfo php openssl python3; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done

# The test service listens on the ports of this tree, as in the test command: both cannot run at
# once in one checkout.
mkdir -p "$root/build" "$out_dir"
exec 9>"$root/build/.test.lock"
flock -n 9 || die "a test run of this checkout is going on; try again when it is over"

# e2e_tests brings the slow file system along where libfuse3-dev is there (tests/CMakeLists.txt).
for target in e2e_tests trustroot; do "$root/scripts/build.sh" --target "$target" win64 >&2; done
port="$(sed -n 's/^DW_TEST_SERVICE_PORT:STRING=//p' "$tree/CMakeCache.txt")"
[[ -n $port ]] || die "build/win64 has no test service port"

# shellcheck source-path=SCRIPTDIR source=../scripts/winebed.sh
. "$root/scripts/winebed.sh"
export DW_XVFB_FROM="${DW_XVFB_FROM:-98}"
bed=bench-soak
service_state="$out_dir/soak-service"
service() { bash "$root/tests/service/testservice.sh" "$1" "$service_state" "$port" "$tree/tests/trustroot.exe" >&2; }
# The slow drive, where the test expects it (the tree's own, as in the test command).
slowfs() { bash "$root/tests/e2e/fixtures/slowfs.sh" "$1" "$tree/slowfs" "$tree/slowfs-bin/slowfs" >&2; }
cleanup() {
  slowfs stop || true
  service stop || true
  dw_bed_stop "$bed" || true
}
trap cleanup EXIT
bench_bed_start "$bed"
service start
slowfs start

log="$out_dir/soak.txt"
say "soak: $DW_SOAK_ROUNDS openings of each dialog, $DW_SOAK_CYCLES write cycles, $DW_SOAK_IDLE s idle," \
    "$DW_SOAK_SLOW_CYCLES slow cycles; log in $log"
started="$(date '+%Y-%m-%d %H:%M')"
rc=0
(cd "$tree" && wine tests/e2e_tests.exe --gtest_filter='SoakTest.*:SoakSlowDrive.*' </dev/null) >"$log" 2>&1 || rc=$?

echo "Soak of dvwake.exe under Wine (bench/soak.sh), started $started, $(nproc) cores"
echo "$DW_SOAK_ROUNDS openings of each dialog (rain $DW_SOAK_RAIN_MS ms), $DW_SOAK_CYCLES write cycles at 10 s," \
     "$DW_SOAK_IDLE s idle, $DW_SOAK_SLOW_CYCLES cycles with a slow drive"
echo
sed -n 's/\r$//; s/^soak: /  /p' "$log"
echo
if grep -q '\[  SKIPPED \]' "$log"; then
  echo "Skipped:"
  grep -B1 '\[  SKIPPED \]' "$log" | grep -v -e '\[  SKIPPED \]' -e '^--' | sed 's/\r$//; s/^/  /' || true
fi
if [[ $rc -eq 0 ]]; then
  echo "The tests' bounds held."
else
  echo "The test failed (exit $rc); its messages:"
  grep -E 'Failure|Expected|Which is|actual|error' "$log" | sed 's/\r$//; s/^/  /' || true
fi
exit "$rc"
