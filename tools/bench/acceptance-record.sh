#!/usr/bin/env bash
# How long a delivered message goes unrecorded: the time from the SMTP server's storing a message
# (its file's time, just before its final answer) to the program's record of the delivery on
# disk (the outbox record turned to its Sent-copy step). Each program given sends N messages
# with Send Now (ATTACH=FILE attaches a file to each); its IMAP server is out of reach, so that
# the record waits for its Sent copy and can be seen. Prints, per program, the shortest, middle
# and longest time. Needs the mail test servers (tests/mail/servers.sh start STATE_FILE).
#
#   tools/bench/acceptance-record.sh STATE_FILE N PROGRAM...
set -euo pipefail

state=${1:?usage: $0 STATE_FILE N PROGRAM...}
count=${2:?usage: $0 STATE_FILE N PROGRAM...}
shift 2
outbox=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["smtpOutbox"])' "$state")

source "$(dirname "$0")/mail-program.sh"

for exe in "$@"; do
  home=$(mktemp -d)
  tag="record-$$-$RANDOM"
  start "$home" "$state"
  echo "mail signin icloud alice@localhost secret" >&"${PROGRAM[1]}"
  wait_for "added (" 30
  echo quit >&"${PROGRAM[1]}"
  wait "$PROGRAM_PID" 2>/dev/null || true
  python3 - "$state" "$home/servers.json" <<'PY'
import json, sys
servers = json.load(open(sys.argv[1]))
servers["imaps"] = 1  # nothing listens there
json.dump(servers, open(sys.argv[2], "w"))
PY
  start "$home" "$home/servers.json"
  times=()
  for i in $(seq "$count"); do
    echo "mail compose ${ATTACH:+--attach $ATTACH }bob@example.com $tag $i" >&"${PROGRAM[1]}"
    wait_for "mail compose:" 60
    sent=$(date +%s.%N)
    rm -f "$home/ready"
    # The watcher is up before Send Now: a small message is stored sooner than Python starts.
    python3 - "$outbox" "$home/Library/Application Support/Tarnfold" "$tag $i" "$sent" "$home/ready" >"$home/took" <<'PY' &
import base64, json, os, sys, time
folder, data, subject, sent = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
open(sys.argv[5], "w").close()
needle = ("\r\nSubject: " + subject + "\r\n").encode()
deadline = time.time() + 120
stored = recorded = None
seen = set()
while time.time() < deadline and (stored is None or recorded is None):
    if recorded is None:
        for place in (os.path.join(data, "Outbox"), data):
            try:
                names = os.listdir(place)
            except OSError:
                continue
            for name in names:
                if name.endswith(".json") and name != "accounts.json":
                    try:
                        text = open(os.path.join(place, name)).read(65536)
                    except OSError:
                        continue
                    if '"sentCopy"' in text and subject in text:
                        recorded = time.time()
    if stored is None:
        for name in os.listdir(folder):
            if name.endswith(".json") and name not in seen:
                path = os.path.join(folder, name)
                try:
                    # Only files stored since Send Now: reading the earlier ones would be late.
                    if os.stat(path).st_mtime < sent - 1:
                        seen.add(name)
                        continue
                    head = open(path).read(65536)
                    chunk = head[head.find('"data": "') + 9:][:8192]
                    if needle in base64.b64decode(chunk[: len(chunk) // 4 * 4]):
                        stored = os.stat(path).st_mtime
                    seen.add(name)
                except (OSError, ValueError):
                    pass
    time.sleep(0.0005)
print(f"{(recorded - stored) * 1000:.0f}" if stored and recorded else "none")
PY
    watcher=$!
    while [[ ! -e $home/ready ]]; do sleep 0.01; done
    echo "mail sendnow" >&"${PROGRAM[1]}"
    wait "$watcher"
    times+=("$(cat "$home/took")")
  done
  stop
  echo "$exe: ${ATTACH:+with $ATTACH, }server's store to the delivery's record: ${times[*]} ms"
  rm -rf "$home"
done
