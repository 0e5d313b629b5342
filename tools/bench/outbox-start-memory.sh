#!/usr/bin/env bash
# The memory a start costs that delivers held messages: each program given sends N messages with
# an attachment of MB megabytes from the console, is killed (SIGKILL) within the undo hold, starts
# again and gets up to 180 s to deliver them. Prints, per program, how many arrived, how many
# twice, the restarted program's peak resident memory (VmHWM) and the time it took. Needs the
# mail test servers (tests/mail/servers.sh start STATE_FILE).
#
#   tools/bench/outbox-start-memory.sh STATE_FILE N MB PROGRAM...
set -euo pipefail

state=${1:?usage: $0 STATE_FILE N MB PROGRAM...}
count=${2:?usage: $0 STATE_FILE N MB PROGRAM...}
megabytes=${3:?usage: $0 STATE_FILE N MB PROGRAM...}
shift 3
outbox=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["smtpOutbox"])' "$state")

source "$(dirname "$0")/mail-program.sh"

delivered() {  # tag: how many distinct subjects of this run arrived, and how many arrived twice
  python3 - "$outbox" "$1" <<'PY'
import collections, os, re, sys
folder, tag = sys.argv[1], sys.argv[2]
seen = collections.Counter()
needle = re.compile((r"\r\nSubject: (" + re.escape(tag) + r" \d+)\r\n").encode())
for name in os.listdir(folder):
    if not name.endswith(".json"):
        continue
    # The subject sits in the header: the first kilobytes of the base64 text say it.
    with open(os.path.join(folder, name)) as f:
        head = f.read(8192)
    start = head.find('"data": "') + 9
    import base64
    chunk = head[start:start + 4096]
    chunk = chunk[: len(chunk) // 4 * 4]
    match = needle.search(base64.b64decode(chunk))
    if match:
        seen[match.group(1)] += 1
print(len(seen), sum(1 for n in seen.values() if n > 1))
PY
}

attachment=$(mktemp)
head -c $((megabytes * 1000 * 1000)) /dev/urandom >"$attachment"
for exe in "$@"; do
  home=$(mktemp -d)
  tag="memory-$$-$RANDOM"
  start "$home"
  echo "mail signin icloud alice@localhost secret" >&"${PROGRAM[1]}"
  wait_for "added (" 30
  echo quit >&"${PROGRAM[1]}"
  wait "$PROGRAM_PID" 2>/dev/null || true
  # A long hold, so that every message is still held when the program is killed.
  python3 - "$home/Library/Preferences/com.ovtek.Quorvel.json" <<'PY'
import json, sys
values = json.load(open(sys.argv[1]))
values["settings.gmailUndoSendSeconds"] = 600
json.dump(values, open(sys.argv[1], "w"))
PY
  start "$home"
  for i in $(seq "$count"); do
    echo "mail compose --attach $attachment bob@example.com $tag $i" >&"${PROGRAM[1]}"
    wait_for "mail compose:" 60
  done
  stop
  began=$(date +%s.%N)
  start "$home"
  got=0 twice=0
  for _ in $(seq 360); do
    read -r got twice < <(delivered "$tag")
    [[ $got -ge $count ]] && break
    sleep 0.5
  done
  took=$(python3 -c "import time; print(f'{time.time() - $began:.1f}')")
  peak=$(awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$PROGRAM_PID/status")
  echo "$exe: $got of $count delivered at the start after the kill, $twice twice, peak ${peak} MB, ${took} s"
  stop
  rm -rf "$home"
done
rm -f "$attachment"
