#!/usr/bin/env bash
# What the open about box costs in CPU under Wine: the CPU time of the program, of the X server
# that draws for it and of the wineserver, over spans with the box closed and open. It prints
# figures; it passes or fails nothing.
#
#   bench/about_cpu.sh
#
# What runs (under Wine, in a prefix of its own: build/wine/bench-about, see scripts/winebed.sh):
#   - dvwake.exe (build/win64) copied to a folder of its own, with the drive-list refresh off (a
#     job every second that has nothing to do with the box);
#   - build/bench/about_box.exe (bench/about_box.cpp), which opens and closes the box from outside,
#     as the About... menu item does.
# The spans, DW_BENCH_SECONDS each (default 10), after the program has settled:
#   closed   the main window only;
#   open     the about box open over it (measured from one second after it appeared);
#   closed   again, once the box has gone.
# CPU time is utime + stime of /proc/PID/stat (all threads), in clock ticks of 10 ms.
# The X server counts only when this script started it (DISPLAY unset, or DW_XVFB=always).
# DW_BENCH_DPI (default 96) sets the prefix's resolution before the program starts (144: the box is
# 1.5 times as large, so its margin holds more letter columns and drops).
# DW_BENCH_EXE names another dvwake.exe to measure. Needs wine (64-bit), Xvfb,
# x86_64-w64-mingw32-g++. Takes about 45 s.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_dir="$root/build/bench"
seconds="${DW_BENCH_SECONDS:-10}"
dpi="${DW_BENCH_DPI:-96}"
app_exe="${DW_BENCH_EXE:-$root/build/win64/dvwake.exe}"

# shellcheck source-path=SCRIPTDIR source=common.sh
. "$root/bench/common.sh"

[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "DW_BENCH_SECONDS must be a positive number"
[[ $dpi =~ ^[1-9][0-9]*$ ]] || die "DW_BENCH_DPI must be a positive number"
for tool in wine wineserver Xvfb xdpyinfo x86_64-w64-mingw32-g++; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done

mkdir -p "$bench_dir"
helper="$bench_dir/about_box.exe"
if [[ ! -f $helper || $root/bench/about_box.cpp -nt $helper || $root/src/about/aboutids.h -nt $helper ||
      $root/src/app/mainids.h -nt $helper ]]; then
  say "building $(basename "$helper")"
  x86_64-w64-mingw32-g++ -O2 -Wall -Wextra -std=c++20 -municode -static -I "$root/src" \
    -o "$helper" "$root/bench/about_box.cpp"
fi
if [[ ! -f $app_exe ]]; then
  [[ -z ${DW_BENCH_EXE:-} ]] || die "$DW_BENCH_EXE does not exist"
  say "building dvwake.exe"
  "$root/scripts/build.sh" --target dvwake win64 >&2
fi

# ---- Wine bed, clean-up ----

# shellcheck source-path=SCRIPTDIR source=../scripts/winebed.sh
. "$root/scripts/winebed.sh"
export DW_XVFB_FROM="${DW_XVFB_FROM:-98}"
bed=bench-about
dw_bed_prefix "$bed"
# The resolution is read when a process starts; no wineserver runs for this prefix yet.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
  die "cannot set the resolution"
wineserver -w

app_dir="$(mktemp -d /tmp/dvwake-about-bench.XXXXXX)"
app_pid=""

cleanup() {
  if [[ -n $app_pid && -d /proc/$app_pid ]]; then
    wine "$helper" quit >/dev/null 2>&1 || kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  dw_bed_stop "$bed" || true
  rm -rf "$app_dir"
}
trap cleanup EXIT

bench_bed_start "$bed"

cp "$app_exe" "$app_dir/dvwake.exe"
printf '[Settings]\r\nRefreshDrives=OFF\r\n' >"$app_dir/settings.ini"

# ---- measuring ----

hz="$(getconf CLK_TCK)"

# One span: CPU ticks of program, X server and wineserver over `seconds`, appended to `rows`.
rows=()
measure() {
  local name="$1" a0 x0 s0 t0 t1
  a0="$(ticks "$app_pid")"; x0="$(ticks "$XVFB_PID")"; s0="$(ticks "$SERVER_PID")"; t0="$(date +%s%N)"
  sleep "$seconds"
  t1="$(date +%s%N)"
  rows+=("$name $(( $(ticks "$app_pid") - a0 )) $(( $(ticks "$XVFB_PID") - x0 )) $(( $(ticks "$SERVER_PID") - s0 )) $(( (t1 - t0) / 1000000 ))")
}

(cd "$app_dir" && exec "$DW_WINE64" dvwake.exe >"$app_dir/out.log" 2>&1 </dev/null) &
app_pid=$!
wait_settled "$app_pid"
say "closed: $seconds s"
measure closed
read -r _ box_w box_h < <(wine "$helper" open | tr -d "\r") || die "the about box did not open"
sleep 1
say "open: $seconds s"
measure open
wine "$helper" close || die "the about box did not close"
sleep 1
say "closed again: $seconds s"
measure closed

# ---- the figures ----

columns=$((box_w / 8))
drops=$((2 * columns)); ((drops > 5000)) && drops=5000
echo
echo "About box under Wine at $dpi DPI: CPU time over ${seconds}-second spans"
echo "The box: ${box_w} x ${box_h} outer pixels, $columns letter columns, $drops drops, a frame every 50 ms."
if [[ -z $XVFB_PID ]]; then
  echo "The X server was not started by this script (DISPLAY was set): its column shows 0."
fi
echo
printf '  %-8s %9s %20s %20s %20s %20s\n' span seconds program "X server" wineserver total
pct() { awk -v t="$1" -v hz="$hz" -v ms="$2" 'BEGIN { printf "%.2f s %5.1f %%", t / hz, 100 * t / hz / (ms / 1000) }'; }
for row in "${rows[@]}"; do
  read -r name a x s ms <<<"$row"
  printf '  %-8s %9.1f %20s %20s %20s %20s\n' "$name" "$(awk -v ms="$ms" 'BEGIN { print ms / 1000 }')" \
    "$(pct "$a" "$ms")" "$(pct "$x" "$ms")" "$(pct "$s" "$ms")" "$(pct $((a + x + s)) "$ms")"
done
# Open minus the mean of the two closed spans, as a share of one core.
awk -v hz="$hz" '
  { ms[NR] = $5; for (i = 2; i <= 4; i++) t[NR, i] = $i / hz / ($5 / 1000) }
  END {
    printf "\nThe open box costs, in %% of one core (open - mean of closed):\n"
    split("program X_server wineserver", label, " ")
    sum = 0
    for (i = 2; i <= 4; i++) {
      d = 100 * (t[2, i] - (t[1, i] + t[3, i]) / 2); sum += d
      printf "  %-11s %6.1f %%\n", label[i - 1], d
    }
    printf "  %-11s %6.1f %%\n", "total", sum
  }' <<<"$(printf '%s\n' "${rows[@]}")"
