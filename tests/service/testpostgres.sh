#!/usr/bin/env bash
# Starts and stops a throw-away PostgreSQL cluster for the feedback store's tests (CTest's fixture
# dw_postgres):
#   testpostgres.sh start STATE_DIR
#   testpostgres.sh stop  STATE_DIR
# start: ends a cluster left behind in STATE_DIR, makes a new one and starts it, then writes
# STATE_DIR/dsn (the PDO data source name of its database) and STATE_DIR/pid. stop: ends the
# server by its PID and deletes the cluster.
# The server listens on no TCP port, only on a Unix socket in the cluster's own folder (mode 0700),
# so only its owner and root can reach it; that is why it lets its one role in without a password.
# As root the server runs as the system user "postgres" (PostgreSQL refuses to run as root). When
# that user cannot reach STATE_DIR (a checkout under /root) or its path is too long for a socket,
# the cluster goes to a temporary folder instead; STATE_DIR/cluster names it.
set -euo pipefail

action="${1:-}" state="${2:-}"
[[ ($action == start || $action == stop) && -n $state ]] || { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
say() { printf 'testpostgres: %s\n' "$*"; }

server_pid() {
  local pid cluster
  [[ -f $state/pid && -f $state/cluster ]] || return 1
  pid="$(<"$state/pid")" cluster="$(<"$state/cluster")"
  [[ -n $pid && -d /proc/$pid ]] || return 1
  # Only our own server: its command line names our cluster.
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "-D $cluster" || return 1
  echo "$pid"
}

stop() {
  local pid i cluster
  if pid="$(server_pid)"; then
    kill -INT "$pid" 2>/dev/null || true  # fast shutdown: open sessions are ended
    for ((i = 0; i < 100; i++)); do
      [[ -d /proc/$pid ]] || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if [[ -f $state/cluster ]]; then
    cluster="$(<"$state/cluster")"
    # Nothing but a cluster this script made: inside STATE_DIR or a temporary folder of ours.
    if [[ $cluster == "$state/cluster.d" || $cluster == /tmp/drivewake-pg.* ]]; then
      cp -f "$cluster/server.log" "$state/server.log" 2>/dev/null || true
      rm -rf -- "$cluster"
    fi
  fi
  rm -f "$state/pid" "$state/cluster" "$state/dsn"
}

mkdir -p "$state"
state="$(cd "$state" && pwd)"
if [[ $action == stop ]]; then
  stop
  say "stopped"
  exit 0
fi
stop

bin=""
for dir in /usr/lib/postgresql/*/bin; do
  [[ -x $dir/initdb ]] && bin="$dir"  # the glob is sorted; the last is the newest version
done
[[ -n $bin ]] || { say "PostgreSQL's initdb is missing: run scripts/setup.sh"; exit 1; }

as_server=()
if [[ $(id -u) -eq 0 ]]; then
  id postgres >/dev/null 2>&1 || { say "the system user postgres is missing: run scripts/setup.sh"; exit 1; }
  as_server=(runuser -u postgres --)
fi

cluster="$state/cluster.d"
mkdir -p "$cluster"
[[ ${#as_server[@]} -eq 0 ]] || chown postgres: "$cluster"
# A socket's path has room for about 100 bytes.
if [[ ${#cluster} -gt 80 ]] || ! "${as_server[@]}" test -w "$cluster"; then
  rm -rf -- "$cluster"
  cluster="$(mktemp -d /tmp/drivewake-pg.XXXXXX)"
  [[ ${#as_server[@]} -eq 0 ]] || chown postgres: "$cluster"
fi
chmod 0700 "$cluster"
echo "$cluster" >"$state/cluster"

"${as_server[@]}" "$bin/initdb" -D "$cluster" -U drivewake --auth=trust --no-sync --no-instructions \
  -E UTF8 --locale=C >"$state/initdb.log" 2>&1 || { say "initdb failed:"; tail -n 20 "$state/initdb.log"; stop; exit 1; }
# Durability is of no use to a throw-away cluster; speed is. The server's log lives in the cluster
# (the server's user may not be able to write STATE_DIR) and is kept in STATE_DIR when it stops.
"${as_server[@]}" "$bin/pg_ctl" -D "$cluster" -l "$cluster/server.log" -w -t 60 start \
  -o "-c listen_addresses='' -k $cluster -p 5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
  >/dev/null || { say "the server did not start:"; tail -n 20 "$cluster/server.log"; stop; exit 1; }
head -n 1 "$cluster/postmaster.pid" >"$state/pid"
echo "pgsql:host=$cluster;port=5432;dbname=postgres;user=drivewake" >"$state/dsn"
say "ready (pid $(<"$state/pid"), socket in $cluster)"
