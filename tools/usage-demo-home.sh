#!/bin/bash
# Writes a home folder for trying the usage tracker: preferences that point the live probe at
# the fake `claude` tool of the tests, Claude Code log lines stamped now, and a Codex rollout
# log at 12 % of its five-hour window and 30 % of its week. With --alerts, usage alerts are on
# and the Codex five-hour window is at 85 %, so the first reading raises its warning.
#   tools/usage-demo-home.sh DIR && printf 'wait 5\nusage state\nquit\n' | build/quorvel --home DIR
#   tools/usage-demo-home.sh DIR && printf 'wait 5\nusage popover\nshot popover.png\nquit\n' | build/quorvel --home DIR
#   tools/usage-demo-home.sh --alerts DIR &&
#     printf 'usage notify allow\nwait 5\nshot bar.png\nlog\nquit\n' | build/quorvel --home DIR
set -euo pipefail

alerts=false
if [ $# -ge 1 ] && [ "$1" = "--alerts" ]; then
  alerts=true
  shift
fi
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 [--alerts] DIR" >&2
  exit 2
fi
home="$1"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
fake="$repo/tests/fixtures/fake-claude"
if [ ! -x "$fake" ]; then
  echo "$0: $fake is missing or not executable" >&2
  exit 1
fi

mkdir -p "$home/Library/Preferences" "$home/.claude/projects/demo" "$home/.codex/sessions"
home="$(cd "$home" && pwd -P)"

# JSON strings: the paths go in escaped, so quotes or backslashes in them cannot break the file.
json_string() { python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }

# The live reading agrees with the logs written below: the five-hour session that the log lines
# open (from the hour they fall in) resets five hours after its start, the week within seven days.
# DEMO_NOW (Unix seconds) stamps them at a fixed moment instead, for pictures compared across runs.
now_s="${DEMO_NOW:-$(date -u +%s)}"
session_reset="$(date -u -d "@$(( now_s / 3600 * 3600 + 5 * 3600 ))" +%-I%P) (UTC)"
week_reset="$(date -u -d "@$(( now_s + 4 * 86400 ))" '+%b %-d') at 9am (UTC)"
mkdir -p "$home/bin"
claude="$home/bin/claude"
cat > "$claude" <<SH
#!/bin/bash
export FAKE_CLAUDE_SESSION_RESETS=$(printf '%q' "$session_reset")
export FAKE_CLAUDE_WEEK_RESETS=$(printf '%q' "$week_reset")
exec $(printf '%q' "$fake") "\$@"
SH
chmod 755 "$claude"

cat > "$home/Library/Preferences/com.ovtek.Quorvel.json" <<JSON
{"settings.claudeBinaryPath": $(json_string "$claude"), "settings.claudeLiveMode": true,
 "settings.usageTrackerEnabled": true, "settings.codexTrackerEnabled": true,
 "settings.usageAlertsEnabled": $alerts}
JSON

now="$(date -u -d "@$now_s" +%Y-%m-%dT%H:%M:%SZ)"
log="$home/.claude/projects/demo/session.jsonl"
: > "$log"
for tokens in 1200 3400 560; do
  printf '{"type":"assistant","timestamp":"%s","message":{"model":"claude-sonnet-4-5","usage":{"input_tokens":%d,"output_tokens":%d}}}\n' \
    "$now" "$tokens" $((tokens / 4)) >> "$log"
done

day="$(date -u -d "@$now_s" +%Y/%m/%d)"
mkdir -p "$home/.codex/sessions/$day"
five_hours="$(( now_s + 3 * 3600 ))"
week="$(( now_s + 4 * 86400 ))"
five_hour_used=12.0
if [ "$alerts" = true ]; then five_hour_used=85.0; fi
printf '{"timestamp":"%s","type":"event_msg","payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":%s,"window_minutes":300,"resets_at":%d},"secondary":{"used_percent":30.0,"window_minutes":10080,"resets_at":%d},"plan_type":"plus"}}}\n' \
  "$now" "$five_hour_used" "$five_hours" "$week" > "$home/.codex/sessions/$day/rollout-demo.jsonl"

echo "demo home written to $home"
