#!/usr/bin/env bash
# The run command: installs what is missing, builds the 64-bit app and starts it under Wine in a
# prefix of its own (build/wine/run/prefix). With no X display it starts Xvfb and says how to take
# a screenshot. Stays in the foreground until the app ends; Ctrl+C ends the app and cleans up.
# Arguments are passed to dvwake.exe.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

mkdir -p build
exec 9>build/.run.lock
if ! flock -n 9; then
  echo "run: scripts/run.sh is already running for this checkout" >&2
  exit 1
fi

# shellcheck source=winebed.sh
. scripts/winebed.sh
dw_bed_env run
bash scripts/build.sh --target dvwake win64

app=""
cleanup() {
  trap - EXIT INT TERM
  if [[ -n $app ]] && kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app" 2>/dev/null || true
  fi
  dw_bed_stop run
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

had_display=0
if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then had_display=1; fi
dw_bed_start run

if [[ $had_display -eq 1 ]]; then
  echo "run: dvwake.exe shows on your display $DISPLAY"
else
  echo "run: no display was set; dvwake.exe runs on Xvfb at DISPLAY=$DISPLAY"
fi
echo "run: take a screenshot with:  DISPLAY=$DISPLAY import -window root shot.png"
echo "run: Ctrl+C ends the app"

cd build/win64
"$DW_WINE64" dvwake.exe "$@" &
app=$!
rc=0
wait "$app" || rc=$?
app=""
echo "run: dvwake.exe ended (exit $rc)"
exit "$rc"
