#!/bin/bash
# Real local mail servers for trying the mail item: starts the test servers (Dovecot and an SMTP
# listener, with a test CA) and fills two users' inboxes with a few messages, some unread, dated
# over the last days.
#   tools/mail-demo.sh start STATE_FILE        the servers' state goes to STATE_FILE
#   tools/mail-demo.sh arrive STATE_FILE USER  one more unread message in USER's inbox, dated now
#                                              (the real time, whatever DEMO_NOW says)
#   tools/mail-demo.sh stop STATE_FILE
# Then, in the console: `mail servers STATE_FILE`, `mail signin icloud alice@localhost secret`
# and `mail signin fastmail carol@localhost secret` (alice may send: the SMTP listener knows her).
set -euo pipefail

action="${1:-}"
state="${2:-}"
if [ -z "$action" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE_FILE | $0 arrive STATE_FILE USER" >&2
  exit 2
fi
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
servers="$repo/tests/mail/servers.sh"

case "$action" in
  stop) exec "$servers" stop "$state" ;;
  start) "$servers" start "$state" > /dev/null ;;
  arrive) [ $# -eq 3 ] || { echo "usage: $0 arrive STATE_FILE USER" >&2; exit 2; } ;;
  *) echo "$0: unknown action $action" >&2; exit 2 ;;
esac

# Messages go in over IMAP APPEND, with their flags and dates, as a mail client's would.
if ! /usr/bin/python3 - "$state" "$action" "${3:-}" <<'PY'; then
import email, email.utils, imaplib, json, os, ssl, struct, sys, time, zlib
from email.message import EmailMessage

state_path, action, arriving_user = sys.argv[1:4]
with open(state_path) as f:
    state = json.load(f)
context = ssl.create_default_context(cafile=state["ca"])
# DEMO_NOW (Unix seconds) dates the messages from a fixed moment, for pictures compared across runs.
# A message that arrives while Quorvel runs comes in at the real time, as new mail would.
now = time.time() if action == "arrive" else float(os.environ.get("DEMO_NOW") or time.time())
MINUTE, HOUR, DAY = 60, 3600, 86400


def png(width, height, rgb):
    """A small one-colour PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def message(to, sender, subject, age, text, html=None, attachments=()):
    m = EmailMessage()
    m["From"] = sender
    m["To"] = to
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(now - age, localtime=True)
    m["Message-ID"] = email.utils.make_msgid(domain="demo.example")
    m.set_content(text)
    if html:
        m.add_alternative(html, subtype="html")
    for name, kind, data in attachments:
        main, sub = kind.split("/")
        m.add_attachment(data, maintype=main, subtype=sub, filename=name)
    return m, age


def inbox(user):
    if user == "alice@localhost":
        return [
            message(user, "Priya Raman <priya@northwind.example>", "Q3 planning: agenda and figures", 12 * MINUTE,
                    "Hi Alice,\n\nThe agenda for Thursday and the figures are attached.\n\nPriya",
                    html=("<p>Hi Alice,</p><p>Here is the agenda for Thursday's planning meeting:</p>"
                          "<ol><li>Review of Q2 results</li><li>Hiring plan</li><li>Budget for the offsite</li></ol>"
                          "<p>Revenue is up <b>12%</b> on last quarter:</p>"
                          "<img src=\"https://images.northwind.example/q3-chart.png\" alt=\"chart\" width=\"320\">"
                          "<p>The full tables are attached.</p><p>Priya</p>"),
                    attachments=[("Q3 figures.csv", "text/csv", b"region,revenue\nnorth,120\nsouth,95\n"),
                                 ("agenda.txt", "text/plain", b"1. Q2 results\n2. Hiring\n3. Offsite budget\n")]),
            message(user, "Build robot <builds@ci.example>", "Nightly build passed (main, 4f2c1e9)", 70 * MINUTE,
                    "All 1,204 tests passed in 11 min 32 s.\n"),
            message(user, "Tom\u00e1s Ortega <tomas@example.org>", "Lunch on Thursday?", 3 * HOUR,
                    "Are you free for lunch on Thursday? The new place on Mill Street opens at noon.\n\nTom\u00e1s"),
            message(user, "Dana Whitfield <dana@example.net>", "Re: Flight options for the offsite", DAY + 2 * HOUR,
                    "The 9:40 flight works for me. I have booked it.\n"),
            message(user, "The Reading Room <news@readingroom.example>", "Five books for the long weekend", 3 * DAY,
                    "Our picks for this month, and a reading group on Tuesdays.\n"),
        ], 3
    if user == "carol@localhost":
        return [
            message(user, "Ben Okafor <ben@example.com>", "Photos from the weekend", 40 * MINUTE,
                    "Here is the one from the hill. More on Sunday!\n\nBen",
                    attachments=[("hill.png", "image/png", png(48, 32, (90, 140, 200)))]),
            message(user, "City Library <notices@library.example>", "Your reservation is ready", 20 * HOUR,
                    "The book you reserved is waiting at the front desk until Saturday.\n"),
            message(user, "Mum <mum@example.com>", "Sunday", 2 * DAY,
                    "Dinner at six. Bring the salad bowl back please.\n"),
        ], 2
    return [], 0


def append(user, messages, unread):
    imap = imaplib.IMAP4_SSL(state["host"], state["imaps"], ssl_context=context)
    imap.login(user, state["users"][user])
    # Oldest first, so the server's order matches the dates.
    for index, (m, age) in sorted(enumerate(messages), key=lambda item: -item[1][1]):
        flags = "" if index < unread else "(\\Seen)"
        status, _ = imap.append("INBOX", flags, imaplib.Time2Internaldate(now - age), m.as_bytes())
        if status != "OK":
            sys.exit("APPEND for %s was refused" % user)
    # Dovecot keeps the date of an APPEND in the file's time, but replaces a date more than two
    # hours ahead of its own clock with the moment of the APPEND; a fixed DEMO_NOW later in the
    # day than the real clock would then list the newest messages out of order. The dates are
    # put back on the files before anything reads them.
    maildir = os.path.join(os.path.dirname(state["dovecotLog"]), "home", user.split("@")[0], "Maildir")
    wanted = {m["Message-ID"]: now - age for m, age in messages}
    for folder in ("new", "cur"):
        for name in sorted(os.listdir(os.path.join(maildir, folder))):
            path = os.path.join(maildir, folder, name)
            with open(path, "rb") as f:
                header = email.message_from_bytes(f.read(16384).split(b"\r\n\r\n")[0].split(b"\n\n")[0])
            date = wanted.get(header.get("Message-ID", ""))
            if date is not None:
                os.utime(path, (date, date))
    # The list is ordered and dated by these dates: a server that kept its own time instead
    # would show the demo in another order, so that is an error here rather than in a picture.
    imap.select("INBOX", readonly=True)
    status, answer = imap.uid("SEARCH", None, "ALL")
    uids = answer[0].split() if status == "OK" and answer and answer[0] else []
    kept = {}
    for uid in uids[-len(messages):]:
        status, data = imap.uid("FETCH", uid, "(INTERNALDATE BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])")
        if status != "OK":
            sys.exit("FETCH of the dates for %s was refused" % user)
        parts = [part for part in data if isinstance(part, tuple)]
        if parts:
            date = imaplib.Internaldate2tuple(parts[0][0])
            header = email.message_from_bytes(parts[0][1])
            kept[header.get("Message-ID", "")] = time.mktime(date) if date else None
    for m, age in messages:
        stored = kept.get(m["Message-ID"])
        if stored is None or abs(stored - (now - age)) > 1:
            sys.exit("the server dated \"%s\" for %s at %s, not %s" % (
                m["Subject"], user, "nothing" if stored is None else time.ctime(stored), time.ctime(now - age)))
    imap.logout()


if action == "start":
    for user in ("alice@localhost", "carol@localhost"):
        append(user, *inbox(user))
else:
    if arriving_user not in state["users"]:
        sys.exit("%s is not a user of these servers" % arriving_user)
    m = message(arriving_user, "Ada Lovelace <ada@engine.example>", "Notes on the engine", 0,
                "I have finished the notes on the engine; they are longer than the paper itself.\n\nAda")
    append(arriving_user, [m], 1)
PY
  if [ "$action" = start ]; then "$servers" stop "$state"; fi
  echo "$0: could not put the demo messages in the mailboxes" >&2
  exit 1
fi
if [ "$action" = start ]; then echo "mail servers up with demo mailboxes; state in $state"; fi
