#!/usr/bin/env bash
# Starts and stops the test web service of one build tree (CTest's fixture dw_service):
#   testservice.sh start STATE_DIR BASE_PORT TRUSTROOT_EXE
#   testservice.sh stop  STATE_DIR BASE_PORT TRUSTROOT_EXE
# start: ends a service left behind in STATE_DIR, starts harness.py in the background (see its
# ports there), waits until it is ready and makes its throw-away CA trusted in the current Wine
# prefix (WINEPREFIX) with TRUSTROOT_EXE. stop: takes the test CAs out of the prefix again and ends
# the harness by its PID.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_root="$(cd "$here/../.." && pwd)"
action="${1:-}" state="${2:-}" port="${3:-}" trust="${4:-}"
[[ $action == start || $action == stop ]] && [[ -n $state && -n $port && -n $trust ]] ||
  { echo "usage: $0 start|stop STATE_DIR BASE_PORT TRUSTROOT_EXE" >&2; exit 2; }

say() { printf 'testservice: %s\n' "$*"; }

# The Windows form of a Unix path (Wine's Z: drive).
dos_path() { printf 'Z:%s' "${1//\//\\}"; }

harness_pid() {
  local pid
  [[ -f $state/harness.pid ]] || return 1
  pid="$(<"$state/harness.pid")"
  [[ -n $pid && -d /proc/$pid ]] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "harness.py --base-port $port --state $state" || return 1
  echo "$pid"
}

stop() {
  # This run's CA and any that a run killed before its clean-up left behind.
  wine "$trust" purge </dev/null >/dev/null 2>&1 || say "the test CA could not be taken out of the Wine prefix"
  local pid i
  if pid="$(harness_pid)"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
      [[ -d /proc/$pid ]] || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$state/harness.pid" "$state/ready"
}

# Never the user's own default prefix: the CA is for the test prefix only.
[[ -n ${WINEPREFIX:-} ]] || { say "WINEPREFIX is not set (start the Wine test bed first)"; exit 1; }

if [[ $action == stop ]]; then
  stop
  say "stopped"
  exit 0
fi

for tool in php openssl; do
  command -v "$tool" >/dev/null || { say "$tool is missing: run scripts/setup.sh"; exit 1; }
done
command -v python3 >/dev/null || [[ -x /usr/bin/python3 ]] || { say "python3 is missing: run scripts/setup.sh"; exit 1; }
mkdir -p "$state"
stop
rm -f "$state/last-request.txt" "$state/request-count.txt" "$state/answer.json" "$state/ca.der"
# A session of its own, and nothing of ours held open: CTest waits for the output of a test
# until every process that holds it is gone.
# The system's Python where there is one: a version manager's shim can take a second to start.
python=python3
[[ -x /usr/bin/python3 ]] && python=/usr/bin/python3
setsid "$python" "$here/harness.py" --base-port "$port" --state "$state" --source "$source_root" \
  </dev/null >>"$state/harness.log" 2>&1 &
# setsid runs Python in place (this job is no group leader), so $! is the harness.
launched=$!
echo "$launched" >"$state/harness.pid"
for ((i = 0; i < 300; i++)); do
  [[ -f $state/ready ]] && break
  if [[ ! -d /proc/$launched ]] || grep -q '^State:.*Z' "/proc/$launched/status" 2>/dev/null; then
    say "the harness ended:"; tail -n 20 "$state/harness.log"; rm -f "$state/harness.pid"; exit 1
  fi
  sleep 0.1
done
[[ -f $state/ready ]] || { say "the harness is not ready after 30 s:"; tail -n 20 "$state/harness.log"; exit 1; }
wine "$trust" add "$(dos_path "$state/ca.der")" </dev/null ||
  { say "the test CA could not be added to the Wine prefix"; stop; exit 1; }
say "ready on 127.0.0.1:$port (state in $state)"
