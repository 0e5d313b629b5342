#!/usr/bin/env bash
# Starts and stops the real mail servers the mail tests talk to:
#   servers.sh start STATE_FILE   writes hosts, ports, CA file and users as JSON to STATE_FILE
#   servers.sh stop STATE_FILE    stops every server it started, by PID
# Two Dovecot instances (the second without MOVE, SPECIAL-USE and LITERAL+), three aiosmtpd listeners
# (implicit TLS, STARTTLS, plain) and three TLS servers with unacceptable certificates. Any
# server that does not come up is an error: the tests never run without them.
set -euo pipefail

action=${1:-}
state=${2:-}
[[ -n "$action" && -n "$state" ]] || { echo "usage: $0 start|stop STATE_FILE" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # aiosmtpd is installed for the system interpreter only

stop_servers() {
  local pids_file=$1/pids
  [[ -f "$pids_file" ]] || return 0
  while read -r pid; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done <"$pids_file"
  for _ in $(seq 50); do
    local alive=0
    while read -r pid; do [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null && alive=1; done <"$pids_file"
    [[ $alive == 0 ]] && break
    sleep 0.1
  done
  rm -f "$pids_file"
}

# servers.sh passwd STATE_FILE USER PASSWORD: gives a Dovecot user (e.g. heidi@localhost) a new
# password in both instances, as a password changed on the server; the next login reads it.
# Dovecot looks at a password file at most once a second, so a login in the second the file
# changed may still meet the old password: the change returns once that second is over.
if [[ "$action" == passwd ]]; then
  [[ $# == 4 && -f "$state.run" ]] || { echo "usage: $0 passwd STATE_FILE USER PASSWORD" >&2; exit 2; }
  "$python" - "$3" "$4" "$(cat "$state.run")"/*/users <<'PY'
import os, sys, time
user, password, files = sys.argv[1], sys.argv[2], sys.argv[3:]
if any(c in password for c in ":\r\n"):
    sys.exit("a password may not hold a colon or a line break")
for name in files:
    with open(name) as f:
        lines = f.read().splitlines()
    fields = [line.split(":") for line in lines]
    if not any(f[0] == user for f in fields):
        sys.exit("no user %s in %s" % (user, name))
    kept = [":".join([f[0], "{PLAIN}" + password] + f[2:]) if f[0] == user else ":".join(f) for f in fields]
    with open(name + ".tmp", "w") as out:
        out.write("\n".join(kept) + "\n")
    os.chmod(name + ".tmp", 0o644)
    os.rename(name + ".tmp", name)
changed = time.time()
time.sleep(int(changed) + 1 - changed + 0.01)
PY
  exit 0
fi

if [[ "$action" == stop ]]; then
  [[ -f "$state.run" ]] || exit 0
  run=$(cat "$state.run")
  stop_servers "$run"
  rm -rf "$run" "$state" "$state.run"
  exit 0
fi
[[ "$action" == start ]] || { echo "unknown action $action" >&2; exit 2; }

# A previous run that was not stopped.
if [[ -f "$state.run" ]]; then "$0" stop "$state"; fi
mkdir -p "$(dirname "$state")"
# The servers' state lives in a folder of its own in the temporary folder, $TMPDIR (/tmp when it
# is unset). Run as root, Dovecot reads its password file and mail as its own user, who must be
# able to pass through every folder above it. A private (0700) TMPDIR is one that user cannot
# pass: the folder then goes where it can, the first of /tmp and /var/tmp it may enter (the
# caller's private folder is left as it is). mktemp makes the folder ours and fresh; it is
# opened to traversal only, and what Dovecot reads is given to its group below.
reachable_by_dovecot() {
  [[ $(id -u) != 0 ]] || runuser -u dovecot -- test -x "$1" 2>/dev/null
}
temporary=""
for candidate in "${TMPDIR:-/tmp}" /tmp /var/tmp; do
  if [[ -d $candidate && -w $candidate ]] && reachable_by_dovecot "$candidate"; then
    temporary=$candidate
    break
  fi
done
if [[ -z $temporary ]]; then
  echo "$0: no temporary folder the dovecot user may pass through (tried ${TMPDIR:-/tmp}, /tmp and /var/tmp)" >&2
  exit 1
fi
run=$(mktemp -d "$temporary/quorvel-mail.XXXXXX")
chmod 711 "$run"
echo "$run" >"$state.run"
: >"$run/pids"
trap 'echo "mail servers failed to start; logs in $run" >&2; stop_servers "$run"' ERR

free_port() {
  "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Certificates: a test CA, the servers' certificate for localhost, 127.0.0.1 and ::1, one
# self-signed, one for another host and one expired.
certs=$run/certs
mkdir -p "$certs"
(
  cd "$certs"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
    -subj "/CN=Quorvel Test CA" -keyout ca.key -out ca.pem \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  sign() {  # name subject-alt-names [days]
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=$1" \
      -keyout "$1.key" -out "$1.csr" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" >"$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days "${3:-30}" \
      -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  }
  sign server "DNS:localhost,IP:127.0.0.1,IP:::1"
  sign wronghost "DNS:wrong.example"
  sign expired "DNS:localhost,IP:127.0.0.1" -1
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 \
    -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout selfsigned.key -out selfsigned.pem 2>/dev/null
)

if [[ $(id -u) == 0 ]]; then
  mail_user=dovecot
  login_user=dovenull
  login_chroot=login
  not_root_config=""
else
  # Not root: Dovecot runs as the runner itself.
  mail_user=$(id -un)
  login_user=$mail_user
  # Without root there is no chroot for the login and anvil processes.
  login_chroot=""
  not_root_config='service anvil {
  chroot =
}'
fi
mail_uid=$(id -u "$mail_user")
mail_gid=$(id -g "$mail_user")
chgrp "$mail_gid" "$certs/server.key" && chmod 640 "$certs/server.key"

users=(alice bob carol dave erin frank grace heidi ivan judy)
password_of() {
  # One user has a password with a quote, a backslash and a space.
  if [[ $1 == bob ]]; then printf '%s' 'p"a\ss word'; else printf 'secret'; fi
}

dovecot_instance() {  # name imap-port imaps-port extra-config mailboxes-config
  local name=$1 imap=$2 imaps=$3 extra=$4 mailboxes=$5
  local dir=$run/$name
  mkdir -p "$dir/home" "$dir/base" "$dir/state"
  : >"$dir/users"
  for user in "${users[@]}"; do
    mkdir -p "$dir/home/$user"
    echo "$user@localhost:{PLAIN}$(password_of "$user"):$mail_uid:$mail_gid::$dir/home/$user::" >>"$dir/users"
  done
  chown -R "$mail_uid:$mail_gid" "$dir/home"
  chgrp "$mail_gid" "$dir/users" && chmod 640 "$dir/users"
  # Dovecot checks passwords as its own user: a folder above that it cannot enter makes every
  # login fail with "Temporary authentication failure".
  if [[ $mail_user != $(id -un) ]] && ! runuser -u "$mail_user" -- test -r "$dir/users"; then
    echo "Dovecot's user $mail_user cannot read its password file $dir/users (a folder above it is closed to that user)" >&2
    return 1
  fi
  cat >"$dir/dovecot.conf" <<CONF
base_dir = $dir/base
state_dir = $dir/state
log_path = $dir/dovecot.log
protocols = imap
listen = 127.0.0.1, ::1
ssl = yes
ssl_cert = <$certs/server.pem
ssl_key = <$certs/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login
default_login_user = $login_user
default_internal_user = $mail_user
default_internal_group = $(id -gn "$mail_user")
first_valid_uid = 100
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = $dir/users
}
userdb {
  driver = passwd-file
  args = $dir/users
}
namespace inbox {
  inbox = yes
$mailboxes
}
service imap-login {
  chroot = $login_chroot
  inet_listener imap {
    port = $imap
  }
  inet_listener imaps {
    port = $imaps
    ssl = yes
  }
}
$extra
$not_root_config
CONF
  dovecot -c "$dir/dovecot.conf" -F >>"$dir/dovecot.out" 2>&1 &
  echo $! >>"$run/pids"
}

special_mailboxes=""
for box in Sent:Sent Trash:Trash Junk:Junk Archive:Archive; do
  special_mailboxes+="  mailbox ${box%%:*} {
    special_use = \\${box##*:}
    auto = create
  }
"
done
fallback_mailboxes='  mailbox "Deleted Messages" {
    auto = create
  }
  mailbox "Junk E-mail" {
    auto = create
  }'

imap_port=$(free_port); imaps_port=$(free_port)
fallback_imap_port=$(free_port); fallback_imaps_port=$(free_port)
dovecot_instance main "$imap_port" "$imaps_port" "" "$special_mailboxes"
dovecot_instance fallback "$fallback_imap_port" "$fallback_imaps_port" \
  "imap_capability = IMAP4rev1 SASL-IR LOGIN-REFERRALS ID ENABLE IDLE ESEARCH UIDPLUS" "$fallback_mailboxes"

smtps_port=$(free_port); submission_port=$(free_port); smtp_plain_port=$(free_port)
mkdir -p "$run/smtp"
"$python" "$here/smtp_server.py" --certs "$certs" --out "$run/smtp" --user alice@localhost --password secret \
  --tls-port "$smtps_port" --starttls-port "$submission_port" --plain-port "$smtp_plain_port" \
  >"$run/smtp.log" 2>&1 &
echo $! >>"$run/pids"

self_signed_port=$(free_port); wrong_host_port=$(free_port); expired_port=$(free_port)
openssl s_server -www -accept "127.0.0.1:$self_signed_port" -cert "$certs/selfsigned.pem" \
  -key "$certs/selfsigned.key" >/dev/null 2>&1 </dev/null &
echo $! >>"$run/pids"
openssl s_server -www -accept "127.0.0.1:$wrong_host_port" -cert "$certs/wronghost.pem" \
  -key "$certs/wronghost.key" >/dev/null 2>&1 </dev/null &
echo $! >>"$run/pids"
openssl s_server -www -accept "127.0.0.1:$expired_port" -cert "$certs/expired.pem" \
  -key "$certs/expired.key" >/dev/null 2>&1 </dev/null &
echo $! >>"$run/pids"

wait_for_port() {
  for _ in $(seq 100); do
    if "$python" -c "import socket,sys; socket.create_connection(('127.0.0.1', $1), 0.2).close()" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "nothing listens on port $1" >&2
  return 1
}
for port in "$imap_port" "$imaps_port" "$fallback_imap_port" "$fallback_imaps_port" "$smtps_port" \
  "$submission_port" "$smtp_plain_port" "$self_signed_port" "$wrong_host_port" "$expired_port"; do
  wait_for_port "$port"
done

# Listening is not enough: each Dovecot must also accept a login.
login_check() {  # port
  "$python" - "$1" "$(password_of alice)" <<'PY'
import imaplib, sys
try:
    with imaplib.IMAP4("127.0.0.1", int(sys.argv[1]), timeout=10) as imap:
        imap.login("alice@localhost", sys.argv[2])
except Exception as error:
    print(error, file=sys.stderr)
    sys.exit(1)
PY
}
for instance in main:$imap_port fallback:$fallback_imap_port; do
  if ! reason=$(login_check "${instance#*:}" 2>&1); then
    echo "Dovecot ${instance%%:*} (port ${instance#*:}) refuses the test login for alice@localhost: $reason;" \
      "see $run/${instance%%:*}/dovecot.log" >&2
    false
  fi
done

{
  echo "{"
  echo "  \"host\": \"localhost\","
  echo "  \"ca\": \"$certs/ca.pem\","
  echo "  \"imap\": $imap_port, \"imaps\": $imaps_port,"
  echo "  \"fallbackImap\": $fallback_imap_port, \"fallbackImaps\": $fallback_imaps_port,"
  echo "  \"smtps\": $smtps_port, \"submission\": $submission_port, \"smtpPlain\": $smtp_plain_port,"
  echo "  \"selfSigned\": $self_signed_port, \"wrongHost\": $wrong_host_port, \"expired\": $expired_port,"
  echo "  \"smtpOutbox\": \"$run/smtp\","
  echo "  \"dovecotLog\": \"$run/main/dovecot.log\","
  echo "  \"users\": {"
  for i in "${!users[@]}"; do
    user=${users[$i]}
    sep=,; [[ $i == $((${#users[@]} - 1)) ]] && sep=
    "$python" -c 'import json,sys; print("    %s: %s%s" % (json.dumps(sys.argv[1]), json.dumps(sys.argv[2]), sys.argv[3]))' \
      "$user@localhost" "$(password_of "$user")" "$sep"
  done
  echo "  }"
  echo "}"
} >"$state.tmp"
mv "$state.tmp" "$state"
trap - ERR
echo "mail servers up; state in $state"
