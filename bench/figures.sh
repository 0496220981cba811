#!/usr/bin/env bash
# The figures that matter to someone who leaves the program running all day, each measured in one
# run beside a minimal program, so that the noise of a shared machine falls on both sides:
#   1. size of each release executable (goal: at most 1 MB);
#   2. start-up to the first complete paint of the main window under a warm wineserver, against a
#      minimal Win32 program that only opens a window (bench/minimal_window.c) and against one that
#      makes the main window's controls and nothing behind them (bench/controls_window.c), taking
#      turns; the 64-bit and the 32-bit program, each against programs of its own architecture;
#   3. idle cost with the default settings (drive-list refresh on, nothing ticked): system calls
#      per second of the program and of the wineserver, against a bare loop that only lists the
#      drives once a second (bench/minimal_drives.c); both architectures again;
#   4. the write cycle's ratios, from bench/cycle_syscalls.sh.
# It prints figures; it passes or fails nothing.
#
#   bench/figures.sh
#
# Environment: DW_BENCH_RUNS (start-ups per program, default 15), DW_BENCH_IDLE (seconds per idle
# span, default 20), DW_BENCH_CYCLE=0 (leave out the write cycle, which takes about 2 minutes).
# Needs what bench/cycle_syscalls.sh needs; builds the release executables when they are missing.
# Takes about 5 minutes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_dir="$root/build/bench"
runs="${DW_BENCH_RUNS:-15}"
idle="${DW_BENCH_IDLE:-20}"

# shellcheck source-path=SCRIPTDIR source=common.sh
. "$root/bench/common.sh"
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

[[ $runs =~ ^[1-9][0-9]*$ && $idle =~ ^[1-9][0-9]*$ ]] || die "DW_BENCH_RUNS and DW_BENCH_IDLE must be positive numbers"
need_strace
for tool in wine wineserver Xvfb xdpyinfo x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done

# ---- 1. sizes ----
for arch in win64 win32; do
  [[ -f $root/build/$arch/dvwake.exe ]] || "$root/scripts/build.sh" --target dvwake "$arch" >&2
done
echo "Release executables (stripped; goal: at most 1 MB = 1,000,000 bytes each):"
for arch in win64 win32; do
  size="$(stat -c %s "$root/build/$arch/dvwake.exe")"
  printf '  %-18s %9d bytes  (%.1f%% of 1 MB)\n' "$arch/dvwake.exe" "$size" "$(calc "$size / 10000")"
done

# ---- helper programs ----
mkdir -p "$bench_dir"
build_c() {  # name, extra flags; the 32-bit build is NAME32.exe
  local exe="$bench_dir/$1.exe" exe32="$bench_dir/${1}32.exe" src="$root/bench/$1.c"
  if [[ ! -f $exe || ! -f $exe32 || $src -nt $exe || $src -nt $exe32 ]]; then
    say "building $1.exe and ${1}32.exe"
    x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -municode -static "${@:2}" -o "$exe" "$src"
    i686-w64-mingw32-gcc -O2 -Wall -Wextra -municode -static "${@:2}" -o "$exe32" "$src"
  fi
}
build_c first_paint
build_c minimal_window -mwindows
build_c minimal_drives
# The controls' program carries dvwake.exe's manifest (as the build wrote it) and icons.
controls_src=("$root/bench/controls_window.c" "$root/bench/controls_window.rc" "$root/build/win64/generated/dvwake.manifest")
for bits in 64 32; do
  name=controls_window cross=x86_64-w64-mingw32
  [[ $bits == 32 ]] && name=controls_window32 cross=i686-w64-mingw32
  exe="$bench_dir/$name.exe" stale=0
  for src in "${controls_src[@]}"; do [[ ! -f $exe || $src -nt $exe ]] && stale=1; done
  if [[ $stale == 1 ]]; then
    say "building $name.exe"
    "$cross-windres" -I "$root/build/win64/generated" -I "$root/res" -O coff -o "$bench_dir/$name.res.o" \
      "$root/bench/controls_window.rc"
    "$cross-gcc" -O2 -Wall -Wextra -municode -mwindows -static -o "$exe" "$root/bench/controls_window.c" \
      "$bench_dir/$name.res.o" -lcomctl32
  fi
done

# ---- Wine bed ----
# shellcheck source-path=SCRIPTDIR source=../scripts/winebed.sh
. "$root/scripts/winebed.sh"
export DW_XVFB_FROM="${DW_XVFB_FROM:-98}"
bed=figures
work="$(mktemp -d /tmp/dvwake-figures.XXXXXX)"
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do [[ -d /proc/$pid ]] && kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  dw_bed_stop "$bed" || true
  rm -rf "$work"
}
trap cleanup EXIT
bench_bed_start "$bed"

# Each program in a folder of its own, as a user unpacks the zip (no settings.ini: defaults); the
# 32-bit one as dvwake32.exe, so that the figures name it apart.
app="$work/app" app32="$work/app32"
mkdir -p "$app" "$app32"
cp "$root/build/win64/dvwake.exe" "$app/"
cp "$root/build/win32/dvwake.exe" "$app32/dvwake32.exe"
cp -r "$root/dist/." "$app/"
cp -r "$root/dist/." "$app32/"
cp "$bench_dir/minimal_window.exe" "$bench_dir/minimal_drives.exe" "$bench_dir/controls_window.exe" "$app/"
cp "$bench_dir/minimal_window32.exe" "$bench_dir/minimal_drives32.exe" "$bench_dir/controls_window32.exe" "$app32/"
win() { printf 'Z:%s' "${1//\//\\}"; }

# ---- 2. start-up to first paint ----
say "start-up: $runs runs each, taking turns (one warm-up run each first)"
paint_programs=("$(win "$app/dvwake.exe")" "$(win "$app/minimal_window.exe")" "$(win "$app/controls_window.exe")"
                "$(win "$app32/dvwake32.exe")" "$(win "$app32/minimal_window32.exe")"
                "$(win "$app32/controls_window32.exe")")
wine "$bench_dir/first_paint.exe" 1 "${paint_programs[@]}" >/dev/null 2>&1 || die "the warm-up run failed"
out="$bench_dir/first_paint.txt"
wine "$bench_dir/first_paint.exe" "$runs" "${paint_programs[@]}" \
  2>/dev/null | tr -d '\r' >"$out" || die "first_paint.exe failed: $(cat "$out")"
median() { awk -v n="$1" '$1 == n && $2 == "median" { print $3 }' "$out"; }
range() { awk -v n="$1" '$1 == n && $2 == "median" { print $6 "-" $9 }' "$out"; }
echo
echo "Start-up to the first complete paint of the main window (warm wineserver, $runs runs each, median):"
for bits in 64 32; do
  suffix=""; [[ $bits == 32 ]] && suffix=32
  app_ms="$(median "dvwake$suffix.exe")" min_ms="$(median "minimal_window$suffix.exe")"
  controls_ms="$(median "controls_window$suffix.exe")"
  [[ -n $app_ms && -n $min_ms && -n $controls_ms ]] || die "no start-up figures in $out"
  echo "  $bits-bit:"
  printf '    %-22s %8s ms   (range %s ms)\n' "dvwake$suffix.exe" "$app_ms" "$(range "dvwake$suffix.exe")"
  printf '    %-22s %8s ms   (range %s ms)\n' "minimal_window$suffix.exe" "$min_ms" "$(range "minimal_window$suffix.exe")"
  printf '    %-22s %8s ms   (range %s ms)\n' "controls_window$suffix.exe" "$controls_ms" \
    "$(range "controls_window$suffix.exe")"
  printf '    ratio dvwake / minimal    %.2f\n' "$(calc "$app_ms / $min_ms")"
  printf '    ratio dvwake / controls   %.2f   (goal: at most 1.05)\n' "$(calc "$app_ms / $controls_ms")"
done

# ---- 3. idle cost ----
calls() { awk '$NF == "total" { print $4 }' "$1"; }
# Counts the system calls of process `pid` (all its threads; none when empty) and of the
# wineserver for `idle` seconds; sets client_calls and server_calls.
count() {
  local name="$1" pid="$2" tracers=() t
  [[ -n $pid ]] && { strace -f -c -o "$bench_dir/$name.client.txt" -p "$pid" 2>/dev/null & tracers+=("$!"); }
  strace -f -c -o "$bench_dir/$name.server.txt" -p "$SERVER_PID" 2>/dev/null &
  tracers+=("$!")
  started+=("${tracers[@]}")
  sleep 1  # attached
  sleep "$idle"
  kill -INT "${tracers[@]}"
  for t in "${tracers[@]}"; do wait "$t" || true; done
  client_calls=0
  [[ -n $pid ]] && client_calls="$(calls "$bench_dir/$name.client.txt")"
  server_calls="$(calls "$bench_dir/$name.server.txt")"
}
# Starts program `exe` in folder `dir` with loader `loader`, lets it settle, counts, ends it; sets
# the same. (Each architecture's own loader, so that the PID is the program's.)
measure() {
  local name="$1" dir="$2" exe="$3" loader="$4" pid
  (cd "$dir" && exec "$loader" "$exe" >"$bench_dir/$name.out" 2>&1) &
  pid=$!
  started+=("$pid")
  wait_settled "$pid"
  count "$name" "$pid"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 2  # the bed calms down again
}
say "idle: ${idle} s with nothing of ours running, then for each architecture the bare loop and dvwake"
count background ""
background=$server_calls
rate() { calc "$1 / $idle"; }
share() { local s; s="$(calc "($1 - $background) / $idle")"; [[ $s == -* ]] && s=0; echo "$s"; }
idle_lines=()
for bits in 64 32; do
  suffix="" dir="$app" loader="$DW_WINE64"; [[ $bits == 32 ]] && suffix=32 dir="$app32" loader=wine
  measure "bare$suffix" "$dir" "minimal_drives$suffix.exe" "$loader"
  bare_client=$client_calls bare_server=$server_calls
  measure "app$suffix" "$dir" "dvwake$suffix.exe" "$loader"
  app_client=$client_calls app_server=$server_calls
  bare_total="$(calc "$(rate "$bare_client") + $(share "$bare_server")")"
  app_total="$(calc "$(rate "$app_client") + $(share "$app_server")")"
  idle_lines+=("  $bits-bit:")
  idle_lines+=("$(printf '    %-38s %9.1f %12.1f %9.1f' "dvwake$suffix.exe" "$(rate "$app_client")" "$(share "$app_server")" "$app_total")")
  idle_lines+=("$(printf '    %-38s %9.1f %12.1f %9.1f' "minimal_drives$suffix.exe (lists the drives)" "$(rate "$bare_client")" "$(share "$bare_server")" "$bare_total")")
  idle_lines+=("$(printf '    ratio dvwake / minimal   %.2f' "$(calc "$app_total / $bare_total")")")
done
echo
echo "Idle cost, default settings (drive-list refresh on, nothing ticked); system calls per second"
echo "over $idle s (strace -f -c), the wineserver's share with its own background taken off:"
printf '    %-38s %9s %12s %9s\n' "" program wineserver total
printf '%s\n' "${idle_lines[@]}"
printf '  (wineserver background with neither running: %.1f calls/s)\n' "$(rate "$background")"

trap - EXIT
cleanup

# ---- 4. write cycle ----
if [[ ${DW_BENCH_CYCLE:-1} != 0 ]]; then
  say "write cycle: bench/cycle_syscalls.sh"
  cycle_log="$bench_dir/cycle_syscalls.txt"
  "$root/bench/cycle_syscalls.sh" >"$cycle_log" 2>"$bench_dir/cycle_syscalls.err" ||
    die "bench/cycle_syscalls.sh failed (see $bench_dir/cycle_syscalls.err)"
  echo
  echo "Write cycle (bench/cycle_syscalls.sh; its whole output: build/bench/cycle_syscalls.txt):"
  grep -E '^Calls per drive and cycle|^  ratio ' "$cycle_log"
fi
