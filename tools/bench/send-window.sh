#!/usr/bin/env bash
# How often a message goes out twice when the program is killed just after the SMTP server took
# it: each program given sends N messages from the console, one at a time; the moment the
# server has stored one (its file appears), the program is killed (SIGKILL) after a random
# 0 to MS milliseconds (with END=quit: told to quit, and given 15 s to end), starts again and
# gets up to 30 s to settle its outbox. ATTACH=FILE sends each with that file attached (programs
# whose console knows `mail compose --attach`). Prints, per
# program, how many of the N arrived, how many arrived twice, and how many are in Sent. Needs the
# mail test servers (tests/mail/servers.sh start STATE_FILE).
#
#   tools/bench/send-window.sh STATE_FILE N MS PROGRAM...
set -euo pipefail

state=${1:?usage: $0 STATE_FILE N MS PROGRAM...}
count=${2:?usage: $0 STATE_FILE N MS PROGRAM...}
most=${3:?usage: $0 STATE_FILE N MS PROGRAM...}
shift 3
outbox=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["smtpOutbox"])' "$state")
imaps=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["imaps"])' "$state")
ca=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["ca"])' "$state")

source "$(dirname "$0")/mail-program.sh"

# Blocks until the server has stored a message with this subject, then waits 0 to MS ms.
stored_then_wait() {  # subject
  python3 - "$outbox" "$1" "$most" <<'PY'
import base64, json, os, random, sys, time
folder, subject, most = sys.argv[1], sys.argv[2], int(sys.argv[3])
needle = ("\r\nSubject: " + subject + "\r\n").encode()
deadline = time.time() + 60
# Only files that come from now on: reading the earlier ones at every turn would be late.
seen = set(os.listdir(folder))
while time.time() < deadline:
    for name in os.listdir(folder):
        if name.endswith(".json") and name not in seen:
            seen.add(name)
            try:
                data = base64.b64decode(json.load(open(os.path.join(folder, name)))["data"])
            except Exception:
                continue
            if needle in data:
                time.sleep(random.uniform(0, most) / 1000)
                sys.exit(0)
    time.sleep(0.0005)
sys.exit(1)
PY
}

arrived() {  # subject: how many times the server stored it
  python3 - "$outbox" "$1" <<'PY'
import base64, json, os, sys
folder, subject = sys.argv[1], sys.argv[2]
needle = ("\r\nSubject: " + subject + "\r\n").encode()
n = 0
for name in os.listdir(folder):
    if name.endswith(".json"):
        try:
            n += needle in base64.b64decode(json.load(open(os.path.join(folder, name)))["data"])
        except Exception:
            pass
print(n)
PY
}

in_sent() {  # subject: copies in alice's Sent mailbox
  python3 - "$imaps" "$ca" "$1" <<'PY'
import imaplib, ssl, sys
port, ca, subject = int(sys.argv[1]), sys.argv[2], sys.argv[3]
context = ssl.create_default_context(cafile=ca)
box = imaplib.IMAP4_SSL("localhost", port, ssl_context=context)
box.login("alice@localhost", "secret")
box.select("Sent", readonly=True)
_, found = box.search(None, "HEADER", "Subject", '"' + subject + '"')
print(len(found[0].split()))
box.logout()
PY
}

settled() {  # home: nothing left in the program's outbox on disk
  local data="$1/Library/Application Support/Tarnfold"
  if [[ -d $data/Outbox ]] && compgen -G "$data/Outbox/*.json" >/dev/null; then return 1; fi
  if [[ -f $data/outbox.json ]] && ! grep -q '"messages":\[\]' "$data/outbox.json"; then return 1; fi
  return 0
}

for exe in "$@"; do
  home=$(mktemp -d)
  tag="window-$$-$RANDOM"
  twice=0 got=0 filed=0
  start "$home"
  echo "mail signin icloud alice@localhost secret" >&"${PROGRAM[1]}"
  wait_for "added (" 30
  for i in $(seq "$count"); do
    echo "mail compose ${ATTACH:+--attach $ATTACH }bob@example.com $tag $i" >&"${PROGRAM[1]}"
    wait_for "mail compose:" 10
    stored_then_wait "$tag $i"
    if [[ ${END:-kill} == quit ]]; then
      echo quit >&"${PROGRAM[1]}"
      for _ in $(seq 150); do
        kill -0 "${PROGRAM_PID:-none}" 2>/dev/null || break
        sleep 0.1
      done
    fi
    stop
    start "$home"
    for _ in $(seq 60); do
      settled "$home" && break
      sleep 0.5
    done
    sleep 1
    n=$(arrived "$tag $i")
    if (( n >= 1 )); then got=$((got + 1)); fi
    if (( n > 1 )); then twice=$((twice + 1)); fi
    if (( $(in_sent "$tag $i") >= 1 )); then filed=$((filed + 1)); fi
  done
  stop
  echo "$exe: ${END:-kill} 0-$most ms after the server took each: $got of $count arrived, $twice twice, $filed in Sent"
  rm -rf "$home"
done
