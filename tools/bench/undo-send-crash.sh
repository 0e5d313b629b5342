#!/usr/bin/env bash
# How many sent messages outlive a crash during the undo-send hold: each program given sends N
# messages from the console, is killed (SIGKILL) within the 5 s hold, starts again and gets 30 s
# to deliver. Prints, per program, how many of the N the SMTP server received and how many it
# received twice. Needs the mail test servers (tests/mail/servers.sh start STATE_FILE).
#
#   tools/bench/undo-send-crash.sh STATE_FILE N PROGRAM...
set -euo pipefail

state=${1:?usage: $0 STATE_FILE N PROGRAM...}
count=${2:?usage: $0 STATE_FILE N PROGRAM...}
shift 2
outbox=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["smtpOutbox"])' "$state")

source "$(dirname "$0")/mail-program.sh"

delivered() {  # tag: how many distinct subjects of this run arrived, and how many arrived twice
  python3 - "$outbox" "$1" <<'PY'
import base64, collections, json, os, re, sys
folder, tag = sys.argv[1], sys.argv[2]
seen = collections.Counter()
for name in os.listdir(folder):
    if not name.endswith(".json"):
        continue
    data = base64.b64decode(json.load(open(os.path.join(folder, name)))["data"]).decode("utf-8", "replace")
    match = re.search(r"\r\nSubject: (" + re.escape(tag) + r" \d+)\r\n", data)
    if match:
        seen[match.group(1)] += 1
print(len(seen), sum(1 for n in seen.values() if n > 1))
PY
}

for exe in "$@"; do
  home=$(mktemp -d)
  tag="crash-$$-$RANDOM"
  start "$home"
  echo "mail signin icloud alice@localhost secret" >&"${PROGRAM[1]}"
  wait_for "added (" 30
  for i in $(seq "$count"); do
    echo "mail compose bob@example.com $tag $i" >&"${PROGRAM[1]}"
    wait_for "mail compose:" 10
  done
  stop
  start "$home"
  for _ in $(seq 30); do
    read -r got _ < <(delivered "$tag")
    [[ $got -ge $count ]] && break
    sleep 1
  done
  read -r got twice < <(delivered "$tag")
  echo "$exe: $got of $count delivered after the kill, $twice twice"
  stop
  rm -rf "$home"
done
