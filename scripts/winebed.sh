#!/usr/bin/env bash
# The Wine test bed: a 64-bit Wine prefix of the project's own, a virtual X display when there is
# none, and a persistent wineserver so that each test process starts in a tenth of a second.
#
# Called:   scripts/winebed.sh start [BED]   prints `export ...` lines for eval:
#                                             eval "$(scripts/winebed.sh start)"
#           scripts/winebed.sh stop [BED]
#           scripts/winebed.sh prefix [BED]  only create the prefix, print the exports
# Sourced:  . scripts/winebed.sh; dw_bed_start [BED]; ...; dw_bed_stop [BED]
#           (dw_bed_env and dw_bed_prefix too). These export WINEPREFIX, WINEARCH, WINEDEBUG and,
#           after dw_bed_start, DISPLAY.
#
# BED names a bed ("test" by default; scripts/run.sh uses "run") so that the app a user runs and
# the tests never share a wineserver, mutexes or registry. Everything lives in build/wine/BED/:
# prefix/ (the Wine prefix), state (the PIDs this script started), logs.
# Environment: DW_XVFB=always (start Xvfb even when DISPLAY answers), DW_XVFB_FROM (first display
# number tried, default 95), DW_XVFB_SCREEN (default 1280x1024x24).

dw_bed_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

dw_bed_log() { printf 'winebed: %s\n' "$*" >&2; }

# Sets the bed's variables and exports the Wine environment. DW_WINE64 is the loader that runs a
# 64-bit program in the process it starts: with wine32 installed, Debian's `wine` goes through the
# 32-bit loader, which hands a 64-bit program to a new process (start.exe /exec), so that the PID
# of `wine x.exe &` is not the program's. 32-bit programs are started with `wine`.
dw_bed_env() {
  local bed="${1:-test}"
  DW_BED_DIR="$dw_bed_root/build/wine/$bed"
  export WINEPREFIX="$DW_BED_DIR/prefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  if [[ -x /usr/lib/wine/wine64 ]]; then
    export DW_WINE64=/usr/lib/wine/wine64
  else
    DW_WINE64="$(command -v wine64 || echo wine)"
    export DW_WINE64
  fi
}

# True when PID runs an executable whose file name matches PATTERN.
dw_bed_pid_is() {
  local pid="$1" pattern="$2" exe
  [[ -n $pid && -d /proc/$pid ]] || return 1
  exe="$(readlink "/proc/$pid/exe" 2>/dev/null)" || return 1
  # shellcheck disable=SC2053
  [[ ${exe##*/} == $pattern ]]
}

# True when PID was started with this bed's WINEPREFIX in its environment.
dw_bed_pid_in_prefix() {
  local pid="$1"
  grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null
}

# PIDs of the Wine client processes (wine64, the preloader, services.exe ... all show as wine*)
# that belong to this bed's prefix. The wineserver is left out.
dw_bed_client_pids() {
  local f pid
  # One grep over all environments finds the few candidates (this shell among them).
  for f in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${f#/proc/}"; pid="${pid%/environ}"
    dw_bed_pid_is "$pid" 'wine*' || continue
    dw_bed_pid_is "$pid" 'wineserver*' && continue
    echo "$pid"
  done
  return 0
}

# Sends TERM to the PIDs, waits up to SECONDS for them to go, then KILL.
dw_bed_end_pids() {
  local seconds="$1"; shift
  [[ $# -gt 0 ]] || return 0
  kill -TERM "$@" 2>/dev/null || true
  local i p alive
  for ((i = 0; i < seconds * 10; i++)); do
    alive=0
    for p in "$@"; do [[ -d /proc/$p ]] && ! grep -q '^State:.*Z' "/proc/$p/status" 2>/dev/null && alive=1; done
    [[ $alive -eq 0 ]] && return 0
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null || true
}

# Creates the prefix once and applies the settings the tests rely on:
#  - AeDebug Debugger "": a crash ends the process with its exception code instead of starting
#    winedbg (which made crashed tests pass at random);
#  - WineDbg ShowCrashDialog 0: no modal crash dialog on the display;
#  - X11 Driver Managed "N": hiding or destroying a top-level window does not wait ~2 s for a
#    window manager that is not there;
#  - fonts: Wine has no Tahoma, the program's font. It stands in as DejaVu Sans Condensed
#    (fonts-dejavu-extra), which has Tahoma's widths and its scripts: Latin, Greek, Cyrillic,
#    Hebrew and Arabic. Hebrew and Arabic are shaped from the chosen font itself; a linked font
#    does not serve them, so the stand-in must hold them. Chinese, Japanese and Korean come, as
#    Tahoma's do on Windows through its font links, from a linked font: WenQuanYi Micro Hei
#    (fonts-wqy-microhei), linked to the stand-in and its bold face. SimSun, which Windows links
#    Tahoma to, is WenQuanYi Micro Hei too. Without these, those scripts show as empty boxes.
#    Wine's rich edit control shapes all of its text like Hebrew, so Chinese, Japanese and
#    Korean in a rich edit box (the language dialog's translator box) still show as boxes here.
# The marker holds the version of these settings; a prefix made with an older set gets the
# settings again (each `reg add` only sets a value).
# A prefix runs 32-bit programs only when it was made after wine32 was installed ("could not load
# kernel32.dll" otherwise), so the marker also says whether it was; a prefix made without wine32
# is made anew once wine32 is there.
dw_bed_settings_version=4
dw_bed_wine32() {
  [[ $(dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null) == "install ok installed" ]] && echo yes || echo no
}
dw_bed_prefix() {
  dw_bed_env "${1:-test}"
  local marker="$WINEPREFIX/.drivewake-bed" wine32
  wine32="$(dw_bed_wine32)"
  if [[ -f $marker ]] && ! grep -qx "wine32 $wine32" "$marker"; then
    dw_bed_log "the prefix $WINEPREFIX was made with wine32 $(grep -q 'wine32 yes' "$marker" && echo installed || echo missing); making it anew"
    timeout 60 wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  [[ -f $marker ]] && grep -qx "settings $dw_bed_settings_version" "$marker" && return 0
  mkdir -p "$DW_BED_DIR"
  local log="$DW_BED_DIR/wineboot.log"
  # Each step checks its result: callers may run this where `set -e` does not apply.
  if [[ ! -f $marker ]]; then
    dw_bed_log "creating the Wine prefix $WINEPREFIX"
    # No Mono or Gecko install prompt while the prefix is made.
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >>"$log" 2>&1 ||
      { dw_bed_log "could not create the prefix (see $log)"; return 1; }
  else
    dw_bed_log "updating the settings of the Wine prefix $WINEPREFIX"
  fi
  local links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  local cjk='wqy-microhei.ttc,WenQuanYi Micro Hei'
  # HKLM\Software has a 32-bit and a 64-bit view once wine32 is in: the machine-wide values go
  # into both, so that 32-bit and 64-bit programs see them alike.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d "" /f /reg:64 >>"$log" 2>&1 &&
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d "" /f /reg:32 >>"$log" 2>&1 &&
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$log" 2>&1 &&
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$log" 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /t REG_SZ /d "WenQuanYi Micro Hei" /f >>"$log" 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /t REG_SZ /d "DejaVu Sans Condensed" /f >>"$log" 2>&1 &&
    wine reg add "$links" /v "DejaVu Sans Condensed" /t REG_MULTI_SZ /d "$cjk" /f /reg:64 >>"$log" 2>&1 &&
    wine reg add "$links" /v "DejaVu Sans Condensed Bold" /t REG_MULTI_SZ /d "$cjk" /f /reg:64 >>"$log" 2>&1 &&
    wine reg add "$links" /v "DejaVu Sans Condensed" /t REG_MULTI_SZ /d "$cjk" /f /reg:32 >>"$log" 2>&1 &&
    wine reg add "$links" /v "DejaVu Sans Condensed Bold" /t REG_MULTI_SZ /d "$cjk" /f /reg:32 >>"$log" 2>&1 &&
    # Let the short-lived server write the registry to disk before anything else uses the prefix.
    wineserver -w ||
    { dw_bed_log "could not prepare the prefix (see $log)"; return 1; }
  { date; echo "settings $dw_bed_settings_version"; echo "wine32 $wine32"; } >"$marker"
}

# A display that answers, or a new Xvfb on a free number.
dw_bed_display() {
  if [[ ${DW_XVFB:-} != always && -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n="${DW_XVFB_FROM:-95}" last pid i
  last=$((n + 100))
  for (( ; n < last; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "${DW_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
      >"$DW_BED_DIR/xvfb.log" 2>&1 </dev/null &
    pid=$!
    for ((i = 0; i < 100; i++)); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        echo "XVFB_PID=$pid" >>"$DW_BED_DIR/state"
        echo "XVFB_DISPLAY=:$n" >>"$DW_BED_DIR/state"
        dw_bed_log "started Xvfb on :$n (pid $pid)"
        return 0
      fi
      [[ -d /proc/$pid ]] || break   # lost a race for this number: try the next one
      sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  dw_bed_log "could not start Xvfb (see $DW_BED_DIR/xvfb.log)"
  return 1
}

dw_bed_start() {
  local bed="${1:-test}"
  dw_bed_env "$bed"
  mkdir -p "$DW_BED_DIR" || return 1
  # Leftovers of an earlier run that was killed before it could clean up.
  if [[ -f $DW_BED_DIR/state ]]; then dw_bed_stop "$bed"; fi
  : >"$DW_BED_DIR/state"
  dw_bed_display || return 1
  dw_bed_prefix "$bed" || return 1
  # Wait for a server that an earlier client of this prefix left behind (it ends a few seconds
  # after its last client).
  timeout 60 wineserver -w || { dw_bed_log "a wineserver of $WINEPREFIX does not end"; return 1; }
  # -f keeps the server in the foreground, so $! is the server itself; -p keeps it up between
  # test processes.
  wineserver -f -p >"$DW_BED_DIR/wineserver.log" 2>&1 </dev/null &
  local pid=$! i
  echo "SERVER_PID=$pid" >>"$DW_BED_DIR/state"
  # Ready when it has made its socket (it works in its own server directory).
  for ((i = 0; i < 100; i++)); do
    [[ -S /proc/$pid/cwd/socket ]] && break
    [[ -d /proc/$pid ]] || { dw_bed_log "wineserver ended at once (see $DW_BED_DIR/wineserver.log)"; return 1; }
    sleep 0.1
  done
  # The first client of the server starts Wine's system processes (services.exe, rpcss.exe ...),
  # and they keep every file descriptor that client inherited for as long as the server lives.
  # Start them here, from a client that holds nothing, so that they never hold the output pipe
  # of a test (ctest would wait for that pipe to close until the test timed out).
  wine cmd.exe /c exit 0 </dev/null >>"$DW_BED_DIR/wineserver.log" 2>&1 ||
    { dw_bed_log "Wine does not run in $WINEPREFIX (see $DW_BED_DIR/wineserver.log)"; return 1; }
  dw_bed_log "prefix $WINEPREFIX, wineserver pid $pid, DISPLAY $DISPLAY"
}

# Ends the Wine clients of the prefix, then the server, then the Xvfb this script started; all by
# PID. (Ending only the server leaves services.exe, rpcss.exe, explorer.exe ... behind.)
dw_bed_stop() {
  local bed="${1:-test}"
  dw_bed_env "$bed"
  local XVFB_PID="" XVFB_DISPLAY="" SERVER_PID=""
  if [[ -f $DW_BED_DIR/state ]]; then
    # shellcheck disable=SC1091
    . "$DW_BED_DIR/state"
  fi
  # shellcheck disable=SC2046
  dw_bed_end_pids 3 $(dw_bed_client_pids)
  if dw_bed_pid_is "$SERVER_PID" 'wineserver*' && dw_bed_pid_in_prefix "$SERVER_PID"; then
    dw_bed_end_pids 3 "$SERVER_PID"
  fi
  # Clients that started while the server was going.
  # shellcheck disable=SC2046
  dw_bed_end_pids 2 $(dw_bed_client_pids)
  if [[ -n $XVFB_DISPLAY ]] && dw_bed_pid_is "$XVFB_PID" 'Xvfb' &&
     tr '\0' ' ' <"/proc/$XVFB_PID/cmdline" | grep -qF "Xvfb $XVFB_DISPLAY "; then
    dw_bed_end_pids 3 "$XVFB_PID"
    if [[ ${DISPLAY:-} == "$XVFB_DISPLAY" ]]; then unset DISPLAY; fi
  fi
  rm -f "$DW_BED_DIR/state"
  return 0
}

dw_bed_exports() {
  printf 'export WINEPREFIX=%q WINEARCH=%q WINEDEBUG=%q DW_WINE64=%q\n' "$WINEPREFIX" "$WINEARCH" "$WINEDEBUG" "$DW_WINE64"
  if [[ -n ${DISPLAY:-} ]]; then printf 'export DISPLAY=%q\n' "$DISPLAY"; fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  case "${1:-}" in
    start)  dw_bed_start "${2:-test}"; dw_bed_exports ;;
    stop)   dw_bed_stop "${2:-test}" ;;
    prefix) dw_bed_prefix "${2:-test}"; dw_bed_exports ;;
    *) echo "usage: $0 start|stop|prefix [BED]" >&2; exit 2 ;;
  esac
fi
