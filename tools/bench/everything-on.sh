#!/bin/bash
# Runs Quorvel with every feature switched on over a heavy home and prints its figures, one a
# line, each with its target: time to the first prompt, CPU while idle, peak memory, and the cost
# of opening each panel.
#   tools/bench/everything-on.sh DIR                 (ten idle minutes)
#   tools/bench/everything-on.sh --idle 60 DIR       (a shorter idle stretch)
#   tools/bench/everything-on.sh --logs-gib 4 DIR    (a 4 GiB log tree in place of 1 GiB)
# The home is the usage demo plus a Claude log tree whose lines are not in time order (1 GiB
# unless told) and a 10,000-item clipboard history;
# mail has two accounts on local IMAP servers (tools/mail-demo.sh), stopped when the run ends.
# DIR is reused when it already holds the generated tree; QUORVEL names another binary.
set -euo pipefail

idle=600
settle=15
logs_gib=1
while [ $# -gt 1 ]; do
  case "$1" in
    --idle) idle="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --logs-gib) logs_gib="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || [ -z "$1" ] || ! [[ "$idle" =~ ^[0-9]+$ ]] || ! [[ "$settle" =~ ^[0-9]+$ ]] ||
   ! [[ "$logs_gib" =~ ^[0-9]+$ ]] || [ "$logs_gib" -lt 1 ] || [ "$logs_gib" -gt 16 ]; then
  echo "usage: $0 [--idle SECONDS] [--settle SECONDS] [--logs-gib 1..16] DIR" >&2
  exit 2
fi
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
binary="${QUORVEL:-$repo/build/quorvel}"
if [ ! -x "$binary" ]; then
  echo "$0: $binary is missing; build it first (ninja -C build quorvel)" >&2
  exit 1
fi

mkdir -p "$1"
home="$(cd "$1" && pwd -P)"
"$repo/tools/usage-demo-home.sh" "$home" > /dev/null
# No mail account from an earlier run: the accounts are added again against this run's servers.
rm -f "$home/Library/Application Support/Tarnfold/accounts.json"

# Every feature on, on top of the usage demo's preferences.
python3 - "$home/Library/Preferences/com.ovtek.Quorvel.json" <<'PY'
import base64, json, os, sys, uuid
path = sys.argv[1]
with open(path) as f:
    prefs = json.load(f)
for key in ["appsEnabled", "foldersEnabled", "clipboardEnabled", "notesEnabled", "mailEnabled",
            "declutterHotkeyEnabled", "declutterHoverRevealEnabled", "dodiRerTightSpacingEnabled",
            "usageTrackerEnabled", "codexTrackerEnabled", "claudeLiveMode", "codexResetsIndicatorEnabled",
            "usageAlertsEnabled", "clipboardHotkeyEnabled", "clipboardSaveText", "clipboardSaveImages",
            "clipboardSaveFiles", "textExpansionEnabled", "notesHotkeyEnabled", "foldersTrackRecents",
            "quickSearchHotkeyEnabled", "gmailUndoSendEnabled"]:
    prefs["settings." + key] = True
# Data values are stored base64-encoded under "$data".
snippets = [{"id": str(uuid.uuid4()).upper(), "keyword": keyword, "text": text}
            for keyword, text in [(";sig", "Kind regards"), (";addr", "1 Long Road")]]
prefs["settings.textExpansionSnippets"] = {"$data": base64.b64encode(json.dumps(snippets).encode()).decode()}
with open(path + ".tmp", "w") as f:
    json.dump(prefs, f, indent=1)
os.replace(path + ".tmp", path)
PY

# GiBs of Claude logs: 200 files a GiB of about 5.4 MB each (under the reader's per-file cap),
# ten to a project, entries spread over the last five hours newest first (so no file is in
# time order), message ids unique per file. A tree of another size is made afresh.
python3 - "$home/.claude/projects" "$logs_gib" <<'PY'
import os, shutil, sys, time
root, gib = sys.argv[1], int(sys.argv[2])
total_wanted = gib << 30
files, per_project = 200 * gib, 10
marker = os.path.join(root, ".bench-tree-complete")
if os.path.exists(marker):
    with open(marker) as f:
        made = f.read().strip()
    # An empty marker is a tree made on purpose (tools/bench/make-usage-tree.sh): kept as it is.
    if made in ("", str(gib)):
        sys.exit(0)
    for name in os.listdir(root):
        if name.startswith("bench-"):
            shutil.rmtree(os.path.join(root, name))
now = time.time()
lines = []
size = 0
i = 0
while size < total_wanted // files:
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime(now - (i % 18000)))
    line = ('{"type":"assistant","timestamp":"%s","requestId":"req_FFFF_%07d","message":{"id":"msg_FFFF_%07d",'
            '"model":"claude-sonnet-4-5","usage":{"input_tokens":%d,"output_tokens":%d,'
            '"cache_read_input_tokens":%d}}}\n') % (stamp, i, i, 100 + i % 900, 20 + i % 300, i % 5000)
    lines.append(line)
    size += len(line)
    i += 1
body = "".join(lines).encode()
for n in range(files):
    folder = os.path.join(root, "bench-%02d" % (n // per_project))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "session-%03d.jsonl" % n), "wb") as f:
        f.write(body.replace(b"FFFF", b"%04d" % n))
with open(marker, "w") as f:
    f.write(str(gib))
PY

# 10,000 clipboard entries in the store's own file, newest first, a few pinned.
python3 - "$home/Library/Application Support/Tarnfold" <<'PY'
import json, os, sys, time, uuid
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
reference = time.time() - 978307200  # the store counts seconds from 2001-01-01
entries = []
for i in range(10000):
    text = ("copied text %d " % i) + "lorem ipsum dolor sit amet " * (1 + i % 12)
    entries.append({"id": str(uuid.uuid4()).upper(), "kind": "text", "text": text,
                    "copiedAt": reference - i * 30, "firstCopiedAt": reference - i * 30,
                    "pinned": i % 500 == 0, "isSnippet": False, "numberOfCopies": 1 + i % 3, "paths": []})
path = os.path.join(folder, "clipboard_history.json")
with open(path + ".tmp", "w") as f:
    json.dump({"entries": entries}, f)
os.replace(path + ".tmp", path)
PY

tree_bytes="$(du -sb "$home/.claude/projects" | cut -f1)"
echo "home $home: usage logs $((tree_bytes / 1048576)) MiB, clipboard history 10000 items"

# The run's own folder: the mail servers' state, and a private runtime and temporary folder so
# the single-instance lock and sockets are this run's alone.
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench.XXXXXX")"
mail_state="$work/mail-servers.json"
trap '"$repo/tools/mail-demo.sh" stop "$mail_state"; rm -rf "$work"' EXIT
"$repo/tools/mail-demo.sh" start "$mail_state" > /dev/null
mkdir -p "$work/runtime/tmp"
chmod 700 "$work/runtime" "$work/runtime/tmp"

# The driver talks to the console over a pipe. Every command is followed by an unknown word whose
# "unknown command" answer marks the end of its output; a bare marker's round trip is the baseline.
XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/runtime/tmp" \
  python3 - "$binary" "$home" "$idle" "$settle" "$mail_state" <<'PY'
import os, select, statistics, subprocess, sys, time

binary, home, idle, settle, mail_state = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
ticks = os.sysconf("SC_CLK_TCK")
started = time.monotonic()
proc = subprocess.Popen([binary, "--home", home], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, bufsize=0)
pending = b""
marks = 0

def read_until(needle, timeout=120):
    global pending
    deadline = time.monotonic() + timeout
    captured = []
    while True:
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            text = line.decode(errors="replace")
            if needle in text:
                return captured
            captured.append(text)
        left = deadline - time.monotonic()
        if left <= 0 or proc.poll() is not None:
            sys.exit("quorvel stopped answering (waiting for %r)" % needle)
        ready, _, _ = select.select([proc.stdout], [], [], left)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if not chunk:
                sys.exit("quorvel closed its output")
            pending += chunk

def run(command=None):
    """Seconds from sending the command until its output is over, and that output."""
    global marks
    marks += 1
    word = "bench-mark-%d" % marks
    text = (command + "\n" if command else "") + word + "\n"
    sent = time.monotonic()
    proc.stdin.write(text.encode())
    output = read_until("unknown command: " + word)
    return time.monotonic() - sent, output

def cpu_seconds():
    fields = open("/proc/%d/stat" % proc.pid).read().rsplit(")", 1)[1].split()
    return sum(int(v) for v in fields[11:15]) / ticks  # utime stime cutime cstime

def status(key):
    for line in open("/proc/%d/status" % proc.pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0

def figure(name, value, unit, target, good):
    print("%-34s %10.3f %-4s target %s  %s" % (name, value, unit, target, "ok" if good else "OVER"))

run()
first_prompt = time.monotonic() - started
figure("time to first prompt", first_prompt * 1000, "ms", "(none)", True)

# Mail gets two accounts on the local servers, added through the mail item's form, and Notes a
# few notes, so their views have rows and mail polls and watches its inboxes while idle.
for command in ["mail servers " + mail_state, "mail signin icloud alice@localhost secret",
                "mail signin fastmail carol@localhost secret", "notes access grant", "notes seed"]:
    output = run(command)[1]
    print("    %s -> %s" % (command, (output[0] if output else "(no answer)")[:90]))

# The first usage scan over the whole tree runs after launch; let it finish before idling.
time.sleep(settle)
print("    resident once settled: %.1f MiB (peak so far %.1f MiB)" % (status("VmRSS") / 1024, status("VmHWM") / 1024))
idle_from = cpu_seconds()
time.sleep(idle)
idle_cpu = cpu_seconds() - idle_from
percent = 100 * idle_cpu / idle if idle else 0.0
figure("CPU idle over %d s (%% of a core)" % idle, percent, "%", "< 0.1 %", percent < 0.1)

def main_thread_cpu():
    """Nanoseconds the main thread has run; it lays out and draws every panel."""
    return int(open("/proc/%d/task/%d/schedstat" % (proc.pid, proc.pid)).read().split()[0])

def measured(command=None):
    before = main_thread_cpu()
    took, output = run(command)
    return took, (main_thread_cpu() - before) / 1e6, output

# Console verbs that open a panel wait a moment for it to settle before they answer, so the
# wall-clock round trip overstates the work; the figure is the main thread's CPU time spent
# on the command, less that of a bare marker. The round trip is shown beside it.
bare = [measured() for _ in range(20)]
baseline_cpu = statistics.median(cpu for _, cpu, _ in bare)
baseline_wall = statistics.median(took for took, _, _ in bare) * 1000
panels = [
    ("clipboard panel", "clipboard panel"),
    ("apps panel", "panel apps"),
    ("folders panel", "panel folders"),
    ("notes popover", "notes open"),
    ("usage popover", "usage popover"),
    ("usage history window", "usage history"),
    ("mail drop-down", "mail popover"),
    ("quick search", "search"),
    ("chevron", "chevron"),
    ("settings window", "settings"),
    ("welcome", "welcome"),
]
# Each panel is opened twice: first from cold, then again once the others have been opened.
first = []
resident_after = []  # the resident size once each panel has opened, to tell which one grows
for _, command in panels:
    first.append(measured(command))
    resident_after.append(status("VmRSS"))
again = [measured(command) for _, command in panels]
for (name, command), (took, cpu, output), (_, cpu_again, _), resident in zip(panels, first, again, resident_after):
    cost = max(cpu - baseline_cpu, 0.0)
    cost_again = max(cpu_again - baseline_cpu, 0.0)
    answer = output[0] if output else "(no answer)"
    figure("open " + name, cost, "ms", "< 16 ms", cost < 16)
    print("    %s -> %s; again %.3f ms; round trip %.1f ms; resident after %.1f MiB"
          % (command, answer[:80], cost_again, took * 1000, resident / 1024))
print("    (a bare console command: %.3f ms of main-thread CPU, %.3f ms round trip)" % (baseline_cpu, baseline_wall))

peak_kb = status("VmHWM")
figure("peak memory (VmHWM)", peak_kb / 1024, "MiB", "< 100 MB", peak_kb * 1024 < 100e6)
proc.stdin.write(b"quit\n")
proc.stdin.close()
try:
    proc.wait(timeout=30)
except subprocess.TimeoutExpired:
    proc.kill()
PY
