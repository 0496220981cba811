# Shared by the benchmark scripts (sourced after `root` is set): messages, the Wine bed and
# waiting for a program to settle.
# shellcheck shell=bash

say() { printf 'bench: %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

# strace, installed with apt-get when missing.
need_strace() {
  command -v strace >/dev/null && return 0
  say "installing strace"
  apt-get install -y strace >/dev/null
}

# Starts Wine bed `bed` (see scripts/winebed.sh) and reads its SERVER_PID and XVFB_PID.
bench_bed_start() {
  dw_bed_start "$1"
  # shellcheck disable=SC2034  # the callers read them
  SERVER_PID="" XVFB_PID=""
  # shellcheck disable=SC1091
  . "$DW_BED_DIR/state"
  [[ -n $SERVER_PID && -d /proc/$SERVER_PID ]] || die "no wineserver"
}

# CPU time (user + system, all threads) of process `pid` in clock ticks; 0 when it is not there.
ticks() { if [[ -n $1 && -d /proc/$1 ]]; then awk '{print $14 + $15}' "/proc/$1/stat"; else echo 0; fi; }

# Waits until process `pid` has used no CPU for a second: its start-up is over.
wait_settled() {
  local pid="$1" prev="" cur same=0 i
  for ((i = 0; i < 120; i++)); do
    [[ -d /proc/$pid ]] || die "the program ended during start-up"
    cur="$(ticks "$pid")"
    if [[ $cur == "$prev" ]]; then
      same=$((same + 1))
      ((same >= 4)) && return 0
    else
      same=0
    fi
    prev="$cur"
    sleep 0.25
  done
  die "the program did not settle within 30 s"
}

# Replaces the shell with a 64-bit Windows program under Wine, so that the shell's PID becomes the
# program's. Where wine32 is installed, `wine` is the 32-bit loader, which starts a 64-bit program
# as a process of its own (through start.exe) and waits for it; the 64-bit loader runs it in place.
exec_wine64() {
  local loader=/usr/lib/wine/wine64
  if [[ -x $loader ]]; then
    WINELOADER="$loader" exec "$loader" "$@"
  fi
  exec wine "$@"
}
