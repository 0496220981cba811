#!/usr/bin/env bash
# Counts the system calls of the keep-awake write cycle and sets them beside the least a
# keep-awake write can cost. It prints figures; it passes or fails nothing.
#
#   bench/cycle_syscalls.sh
#
# What runs (under Wine, in a prefix of its own: build/wine/bench, see scripts/winebed.sh):
#   - drives P: Q: R: (DW_BENCH_DRIVES) mapped to fresh folders under /tmp before the wineserver
#     starts, so that they are plain fixed drives; each holds the program's default folder;
#   - dvwake.exe (build/win64) copied to a folder of its own with a settings.ini that ticks the
#     drives, sets the interval to 10 s, Auto-Delete on and the drive-list refresh off;
#   - build/bench/minimal_write.exe (bench/minimal_write.c): create with write-through, write one
#     24-byte line, flush, close, delete, on the same files.
# What is traced: `strace -f` attached by PID to the program under test (all its threads) and,
# at the same time, to the wineserver, which does the file opens and unlinks for its clients. Both
# are attached once the program has settled, so start-up and exit stay outside the counts. Of the
# server's calls only those that serve the program count: its requests (from the read of a
# request to the server's next wait) and writes to its pipes. Other clients, registry saves and
# the server's clock (epoll_wait returning 0) are left out.
# The measured spans:
#   cycles   dvwake /auto with all drives ticked, from the attach until K cycles (DW_BENCH_CYCLES,
#            default 3) have written; the cycles come from the program's own timer, nothing else
#            talks to it;
#   idle     dvwake without /auto (no cycle) for as long as the cycles span: the background;
#   single   as cycles, with only the first drive ticked (what one more drive costs);
#   minimal  minimal_write.exe with K rounds over the drives, and with 0 rounds (its hand-shake).
# Logs: build/bench/logs/ (one strace log per program and span).
# DW_BENCH_EXE names another dvwake.exe to measure (to compare a change with the built one).
# DW_BENCH_SETTINGS adds lines to the settings.ini of every run, separated by blanks (e.g.
# "ShowWriteTimes=ON", to measure the cycle with the drive list's write times shown).
# Needs: wine (64-bit), Xvfb (used when DISPLAY is unset), x86_64-w64-mingw32-gcc, python3, strace
# (installed with apt-get when missing). Takes about two minutes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_dir="$root/build/bench"
log_dir="$bench_dir/logs"
cycles="${DW_BENCH_CYCLES:-3}"
letters="${DW_BENCH_DRIVES:-PQR}"
interval=10  # seconds; the program's minimum
app_exe="${DW_BENCH_EXE:-$root/build/win64/dvwake.exe}"

# shellcheck source-path=SCRIPTDIR source=common.sh
. "$root/bench/common.sh"

[[ $cycles =~ ^[1-9][0-9]*$ ]] || die "DW_BENCH_CYCLES must be a positive number"
[[ $letters =~ ^[D-Y]{2,8}$ ]] || die "DW_BENCH_DRIVES must be 2 to 8 upper-case letters from D to Y"

# ---- tools and builds ----

need_strace
for tool in wine wineserver Xvfb xdpyinfo x86_64-w64-mingw32-gcc python3; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done

mkdir -p "$bench_dir" "$log_dir"
minimal_exe="$bench_dir/minimal_write.exe"
if [[ ! -f $minimal_exe || $root/bench/minimal_write.c -nt $minimal_exe ]]; then
  say "building $(basename "$minimal_exe")"
  x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -municode -static -o "$minimal_exe" "$root/bench/minimal_write.c"
fi
if [[ ! -f $app_exe ]]; then
  [[ -z ${DW_BENCH_EXE:-} ]] || die "$DW_BENCH_EXE does not exist"
  say "building dvwake.exe"
  "$root/scripts/build.sh" --target dvwake win64 >&2
fi

# The company and product names of the exe's version block give the default file location
# X:\<company>\<product>.txt.
read -r company product < <(python3 - "$app_exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
def value(key):
    # A String entry of the version block: wLength, wValueLength, wType 1, the key, the value.
    tag = (key + "\0").encode("utf-16-le")
    i = data.find(tag)
    while i >= 0 and not (data[i - 2:i] == b"\1\0" and data[i - 4:i - 2] != b"\0\0"):
        i = data.find(tag, i + 1)
    if i < 0:
        sys.exit("no " + key + " in the version block")
    i += len(tag)
    i += (-i) % 4  # the value starts on a 32-bit boundary
    end = i
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[i:end].decode("utf-16-le")
print(value("CompanyName"), value("ProductName"))
PY
)
[[ -n $company && -n $product && $company != *" "* && $product != *" "* ]] ||
  die "cannot read the company and product names of $app_exe"

# ---- Wine bed, drives, clean-up ----

# shellcheck source-path=SCRIPTDIR source=../scripts/winebed.sh
. "$root/scripts/winebed.sh"
export DW_XVFB_FROM="${DW_XVFB_FROM:-98}"
bed=bench
dw_bed_prefix "$bed"

drives_root="$(mktemp -d /tmp/dvwake-bench.XXXXXX)"
app_dir="$drives_root/app"
started=()  # PIDs of the programs and tracers this script started

cleanup() {
  local pid
  for pid in "${started[@]}"; do
    if [[ -d /proc/$pid ]]; then kill -TERM "$pid" 2>/dev/null || true; fi
  done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  dw_bed_stop "$bed" || true
  local l
  for ((i = 0; i < ${#letters}; i++)); do
    l="${letters:i:1}"
    rm -f "$WINEPREFIX/dosdevices/${l,,}:"
  done
  rm -rf "$drives_root"
}
trap cleanup EXIT

# Drive letters exist only when their links are there before the wineserver starts.
for ((i = 0; i < ${#letters}; i++)); do
  l="${letters:i:1}"
  mkdir -p "$drives_root/$l/$company"  # present already, as after the first cycle
  ln -sfn "$drives_root/$l" "$WINEPREFIX/dosdevices/${l,,}:"
done
bench_bed_start "$bed"

mkdir -p "$app_dir"
cp "$app_exe" "$app_dir/dvwake.exe"
# The first program of a session starts Wine's services; let that happen before anything is traced.
wine "$minimal_exe" 0 "$drives_root/none" </dev/null >/dev/null 2>&1 || true
files=()
for ((i = 0; i < ${#letters}; i++)); do files+=("${letters:i:1}:\\$company\\$product.txt"); done

# ---- tracing ----

now_ms() { date +%s%3N; }

# Attaches strace to process `pid` and to the wineserver, logs NAME.client.log and
# NAME.server.log; sets trace_pids.
attach() {
  local name="$1" pid="$2" who target log i
  trace_pids=()
  for who in client server; do
    log="$log_dir/$name.$who.log"
    target="$pid"
    [[ $who == server ]] && target="$SERVER_PID"
    strace -f -ttt -o "$log" -p "$target" 2>"$log.err" &
    trace_pids+=("$!")
    started+=("$!")
    for ((i = 0; i < 100; i++)); do
      grep -q 'attached' "$log.err" && break
      sleep 0.05
    done
    grep -q 'attached' "$log.err" || die "strace did not attach to the $who of $name (see $log.err)"
  done
}

detach() {
  kill -INT "${trace_pids[@]}"
  local pid
  for pid in "${trace_pids[@]}"; do wait "$pid" || true; done
}

folder_time() { stat -c %y "$drives_root/$1/$company"; }

# Waits for `count` write cycles, seen as changes of the first drive's folder: the file is created
# and deleted there once per cycle. The two changes of one cycle may be seen apart; cycles are
# $interval s apart.
wait_cycles() {
  local count="$1" first="${letters:0:1}" seen=0 before cur t last_change=0 deadline
  before="$(folder_time "$first")"
  deadline=$(($(now_ms) + (interval + 20) * 1000))
  while ((seen < count)); do
    sleep 0.1
    cur="$(folder_time "$first")"
    t="$(now_ms)"
    if [[ $cur == "$before" ]]; then
      ((t < deadline)) || die "no write cycle came within $((interval + 20)) s (see $log_dir)"
      continue
    fi
    before="$cur"
    if ((t - last_change > 2000)); then
      seen=$((seen + 1))
      last_change="$t"
      deadline=$((t + (interval + 20) * 1000))
      say "  cycle $seen of $count"
    fi
  done
  sleep 1  # the rest of the last cycle
}

# Runs dvwake.exe with the drives `ticks` ticked; `mode` auto (K cycles) or idle (`span_ms` long).
# Sets span_ms to the traced span.
run_app() {
  local name="$1" ticks="$2" mode="$3" pid t0 args=()
  printf '[Settings]\r\nDrive=%s\r\nInterval=%d\r\nAutoDelete=ON\r\nRefreshDrives=OFF\r\n' \
    "$ticks" "$interval" >"$app_dir/settings.ini"
  local line
  for line in ${DW_BENCH_SETTINGS:-}; do printf '%s\r\n' "$line" >>"$app_dir/settings.ini"; done
  [[ $mode == auto ]] && args=(/auto)
  (cd "$app_dir" && exec_wine64 dvwake.exe "${args[@]}" >"$log_dir/$name.out" 2>&1) &
  pid=$!
  started+=("$pid")
  wait_settled "$pid"
  attach "$name" "$pid"
  t0="$(now_ms)"
  if [[ $mode == auto ]]; then
    wait_cycles "$cycles"
  else
    sleep "$((span_ms / 1000)).$(printf '%03d' $((span_ms % 1000)))"
  fi
  span_ms=$(($(now_ms) - t0))
  detach
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Runs minimal_write.exe with `rounds` rounds over the files. Sets span_ms to the traced span.
run_minimal() {
  local name="$1" rounds="$2" pid t0 fd i rc=0
  local fifo="$drives_root/minimal.in" out="$log_dir/$name.out"
  rm -f "$fifo"
  mkfifo "$fifo"
  exec {fd}<>"$fifo"
  : >"$out"
  exec_wine64 "$minimal_exe" "$rounds" "${files[@]}" <&"$fd" >"$out" 2>"$log_dir/$name.err" &
  pid=$!
  started+=("$pid")
  for ((i = 0; i < 300; i++)); do grep -q ready "$out" && break; sleep 0.1; done
  grep -q ready "$out" || die "minimal_write.exe did not start (see $log_dir/$name.err)"
  attach "$name" "$pid"
  t0="$(now_ms)"
  echo go >&"$fd"
  for ((i = 0; i < 600; i++)); do grep -q 'done' "$out" && break; sleep 0.05; done
  grep -q 'done' "$out" || die "minimal_write.exe did not finish (see $log_dir/$name.err)"
  span_ms=$(($(now_ms) - t0))
  detach
  echo quit >&"$fd"
  wait "$pid" || rc=$?
  exec {fd}>&-
  [[ $rc -eq 0 ]] || die "minimal_write.exe failed with status $rc: $(cat "$log_dir/$name.err")"
}

# ---- the runs ----

rm -f "$log_dir"/*
say "cycles: drives $letters ticked, $cycles cycles $interval s apart"
run_app cycles "$letters" auto
spans=("cycles=$span_ms")
say "idle: no cycle, $((span_ms / 1000)) s"
run_app idle "$letters" idle
spans+=("idle=$span_ms")
say "single: drive ${letters:0:1} ticked, $cycles cycles"
run_app single "${letters:0:1}" auto
spans+=("single=$span_ms")
say "minimal: $cycles rounds over drives $letters, then 0 rounds"
run_minimal minimal "$cycles"
spans+=("minimal=$span_ms")
run_minimal handshake 0
spans+=("handshake=$span_ms")

# ---- the figures ----

python3 - "$log_dir" "$drives_root" "$letters" "$cycles" "${spans[@]}" <<'PY'
import re
import sys
from collections import Counter

LOGS, DRIVES_ROOT, LETTERS, K = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
SPANS = {k: int(v) / 1000 for k, v in (a.split("=") for a in sys.argv[5:])}
D = len(LETTERS)

KINDS = [
    ("open", "open openat openat2 creat"),
    ("close", "close"),
    ("read", "read pread64 readv preadv preadv2"),
    ("write", "write pwrite64 writev pwritev pwritev2"),
    ("fsync", "fsync fdatasync sync_file_range syncfs"),
    ("unlink/mkdir", "unlink unlinkat rmdir mkdir mkdirat rename renameat renameat2"),
    ("stat/lookup", "stat lstat fstat newfstatat statx statfs fstatfs access faccessat faccessat2 "
                    "readlink readlinkat getdents64 getdents"),
    ("xattr", "getxattr lgetxattr fgetxattr setxattr lsetxattr fsetxattr listxattr llistxattr "
              "flistxattr removexattr lremovexattr fremovexattr"),
    ("chmod/trunc", "chmod fchmod fchmodat utimensat futimesat ftruncate truncate"),
    ("ioctl/fcntl", "ioctl fcntl"),
    ("poll/futex", "futex poll ppoll epoll_wait epoll_pwait epoll_ctl select pselect6 sched_yield "
                   "nanosleep clock_nanosleep"),
    ("sendmsg/recv", "recvmsg sendmsg recvfrom sendto"),
    ("sigprocmask", "rt_sigprocmask rt_sigaction rt_sigreturn tgkill kill"),
]
KIND_OF = {name: kind for kind, names in KINDS for name in names.split()}
ROWS = [k for k, _ in KINDS] + ["other", "total", "requests"]
EPOLL = ("epoll_wait", "epoll_pwait")

LINE = re.compile(r"^\d+\s+(\d+\.\d+)\s+(.*)$")
CALL = re.compile(r"^([a-z_0-9]+)\((?:(\d+),)?")
DATA = re.compile(r'^(?:read|write|writev)\(\d+, (?:\[\{iov_base=)?"((?:[^"\\]|\\.)*)"')
MENTION = [(l, re.compile(r"dosdevices/%s:[/\"]|%s/%s[/\"]" % (l.lower(), re.escape(DRIVES_ROOT), l)))
           for l in LETTERS]


class Event:
    __slots__ = ("t", "name", "fd", "data", "kind", "drive", "header", "idle")


def parse(path):
    events = []
    for line in open(path, errors="replace"):
        m = LINE.match(line.rstrip("\n"))
        if not m:
            continue
        t, text = float(m.group(1)), m.group(2)
        if text.startswith(("<...", "---", "+++")):
            continue  # a resumed call (counted where it began), a signal, an exit
        c = CALL.match(text)
        if not c:
            continue
        e = Event()
        e.t, e.name = t, c.group(1)
        e.fd = int(c.group(2)) if c.group(2) else None
        d = DATA.match(text)
        e.data = d.group(1) if d else None
        e.kind = KIND_OF.get(e.name, "other")
        e.drive = next((l for l, rx in MENTION if rx.search(text)), None)
        # A wineserver request begins with a 64-byte header that the server reads from a pipe.
        e.header = e.name == "read" and text.endswith(", 64) = 64")
        # The server's clock: epoll_wait that ends without an event.
        e.idle = e.name in EPOLL and (re.search(r"\) += 0$", text) is not None or "<detached" in text)
        events.append(e)
    return events


def program_fds(client, server):
    """The server's ends of the program's pipes: the fds on which the server reads what the program
    wrote, or writes what the program read (strace shows the same leading bytes on both sides)."""
    sent = {e.data for e in client if e.name in ("write", "writev") and e.data}
    got = {e.data for e in client if e.name == "read" and e.data}
    hits, seen = Counter(), Counter()
    for e in server:
        if e.fd is None or e.data is None:
            continue
        seen[e.fd] += 1
        if (e.name == "read" and e.data in sent) or (e.name in ("write", "writev") and e.data in got):
            hits[e.fd] += 1
    return {fd for fd in hits if hits[fd] >= 2 and 2 * hits[fd] >= seen[fd]}


def serving(server, fds):
    """Splits the server's calls into those that serve the program and the rest. The server works
    one request at a time: a request runs from the read of its header to the next wait, and the
    wait before it belongs to it. Outside a request, a call counts when it is on one of the
    program's pipes (a timer waking the program). The clock's empty waits count for nobody."""
    mine, other, clock, pending, current = [], [], 0, [], None
    for e in server:
        if e.name in EPOLL:
            current = None
            if e.idle:
                clock += 1
            else:
                pending.append(e)
            continue
        if e.header:
            current = e.fd in fds
        own = current if current is not None else e.fd in fds
        (mine if own else other).extend(pending + [e])
        pending = []
    return mine, other + pending, clock


runs = {}
for name, span in SPANS.items():
    client = parse(f"{LOGS}/{name}.client.log")
    server = parse(f"{LOGS}/{name}.server.log")
    mine, other, clock = serving(server, program_fds(client, server))
    runs[name] = {"client": client, "server": mine, "other": len(other), "clock": clock, "span": span}


def kinds(events):
    c = Counter(e.kind for e in events)
    c["total"] = len(events)
    c["requests"] = sum(e.header for e in events)
    return c


SIDES = ("client", "server")
COUNTS = {n: {s: kinds(r[s]) for s in SIDES} for n, r in runs.items()}
RATE = {s: {k: COUNTS["idle"][s][k] / runs["idle"]["span"] for k in ROWS} for s in SIDES}


def without_background(name, side, k):
    return COUNTS[name][side][k] - RATE[side][k] * runs[name]["span"]


def cycle(side, k):
    return without_background("cycles", side, k) / (K * D)


def marginal(side, k):
    return (without_background("cycles", side, k) - without_background("single", side, k)) / (K * (D - 1))


def minimal(side, k):
    return (COUNTS["minimal"][side][k] - COUNTS["handshake"][side][k]) / (K * D)


def shares(run):
    """Client calls in bursts (a gap over a second ends one). Within a burst, a drive's share runs
    from its first call that names the drive's folder up to the next drive's first call, the last
    drive's to the end of the burst; "start" is what comes before the first drive. Server calls
    join the share whose time span they fall into."""
    bursts, cur = [], []
    for e in run["client"]:
        if cur and e.t - cur[-1].t > 1.0:
            bursts.append(cur)
            cur = []
        cur.append(e)
    if cur:
        bursts.append(cur)
    out = []
    for b in bursts:
        if not any(e.drive for e in b):
            continue
        segs = [["start", b[0].t, 0, 0]]
        for e in b:
            if e.drive and e.drive != segs[-1][0]:
                segs.append([e.drive, e.t, 0, 0])
            segs[-1][2] += 1
        ends = [s[1] for s in segs[1:]] + [b[-1].t + 0.5]
        for s, end in zip(segs, ends):
            s[3] = sum(1 for e in run["server"] if s[1] <= e.t < end)
        out.append(segs)
    return out


def num(x, width):
    return f"{x:{width}.1f}"


print()
print("Keep-awake write cycle under Wine: system calls per cycle and drive")
print(f"Drives {' '.join(l + ':' for l in LETTERS)}, {K} cycles, Auto-Delete on. Counted: strace -f of the program and")
print("of the wineserver, attached after start-up; of the server, only the calls that serve the")
print("program (its requests, and what it writes to the program's pipes).")

print()
print("Per cycle (calls client+server=total; a drive's share runs from its first call on its")
print("folder to the next drive's first call, the last drive's to the end of the cycle):")
print("  cycle" + "".join(f"{lab:>16}" for lab in ["start"] + [l + ":" for l in LETTERS]) + f"{'cycle':>8}")
drive_shares = []
for i, segs in enumerate(shares(runs["cycles"]), 1):
    cells = {}
    for lab, _, c, s in segs:
        a, b = cells.get(lab, (0, 0))
        cells[lab] = (a + c, b + s)
    row = f"  {i:>5}"
    for lab in ["start"] + list(LETTERS):
        a, b = cells.get(lab, (0, 0))
        row += f"{f'{a}+{b}={a + b}':>16}"
        if lab != "start" and lab in cells:
            drive_shares.append(a + b)
    print(row + f"{sum(a + b for a, b in cells.values()):>8}")
writes = [s for segs in shares(runs["minimal"]) for s in segs[1:-1]]  # the last runs on into the hand-shake
mean_c = sum(s[2] for s in writes) / max(len(writes), 1)
mean_s = sum(s[3] for s in writes) / max(len(writes), 1)
print(f"  minimal_write, mean of {len(writes)} writes: {mean_c:.1f}+{mean_s:.1f}={mean_c + mean_s:.1f}")
share_mean = sum(drive_shares) / max(len(drive_shares), 1)

print()
print("Per drive and cycle, by kind of call (the idle span's rate taken off as background):")
print("  cycle    = (cycles - idle) / (cycles * drives)")
print("  marginal = (cycles - single) / (cycles * (drives - 1)): what one more ticked drive costs")
print("  minimal  = (minimal - handshake) / (rounds * drives): create, write, flush, close, delete")
print(f"  {'':14}{'cycle':>16}{'marginal':>16}{'minimal':>16}")
print(f"  {'':14}" + f"{'client':>8}{'server':>8}" * 3)
for k in ROWS:
    vals = [f(s, k) for f in (cycle, marginal, minimal) for s in SIDES]
    if k == "requests":
        print(f"  {'server requests':22}{num(vals[1], 8)}{'':8}{num(vals[3], 8)}{'':8}{num(vals[5], 8)}"
              "   (part of the server's calls)")
    elif k == "total" or any(abs(v) >= 0.05 for v in vals):
        print(f"  {k:14}" + "".join(num(v, 8) for v in vals))


def both(f):
    return f("client", "total") + f("server", "total")


c_total, m_total, n_total = both(cycle), both(marginal), both(minimal)
print()
print(f"Calls per drive and cycle: cycle {c_total:.1f}, marginal {m_total:.1f}, minimal {n_total:.1f}")
print(f"  ratio cycle / minimal           {c_total / n_total:.2f}")
print(f"  ratio marginal / minimal        {m_total / n_total:.2f}")
print(f"  ratio drive share / write share {share_mean / (mean_c + mean_s):.2f}   (from the per-cycle table)")
print()
print("Spans: seconds, calls of the program / of the server for it; server calls left out (other")
print("clients, registry saves, clock):")
for n, r in runs.items():
    print(f"  {n:10}{r['span']:6.1f} s{COUNTS[n]['client']['total']:7} /{COUNTS[n]['server']['total']:6}"
          f"   left out {r['other']} + {r['clock']} clock")
print("Logs: build/bench/logs/")
PY
