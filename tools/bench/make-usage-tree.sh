#!/bin/bash
# Makes a synthetic Claude Code log tree of a given size for the usage benchmarks: a heavy user's
# logs, where every usage line has an instant of its own, so nothing merges.
#   tools/bench/make-usage-tree.sh HOME GIB        (e.g. 1 or 4; HOME/.claude/projects is made)
# Files of about 5.4 MB (under the reader's 6 MiB per-file window) in folders of ten; each usage
# line (an assistant turn, about 330 bytes) is followed by a tool result without usage (about
# 3.2 KB), so a GiB holds about 300,000 usage lines. Their instants are spread over the last five
# hours a millisecond or more apart and dealt out to the files in turn, so every file's lines are
# in time order and all files overlap. The folder gets the marker that tools/bench/everything-on.sh
# takes for a finished tree, so that script runs over this tree instead of its own.
set -euo pipefail

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ] || [ "$2" -gt 64 ]; then
  echo "usage: $0 HOME GIB (1 to 64)" >&2
  exit 2
fi
mkdir -p "$1/.claude/projects"
root="$(cd "$1/.claude/projects" && pwd -P)"

python3 - "$root" "$2" <<'PY'
import os, sys, time
root, gib = sys.argv[1], int(sys.argv[2])
marker = os.path.join(root, ".bench-tree-complete")
if os.path.exists(marker):
    print("%s already holds a finished tree" % root)
    sys.exit(0)
total_wanted = gib << 30
per_file = 5_400_000
files = max(1, total_wanted // per_file)
per_project = 10
usage_line = ('{"type":"assistant","timestamp":"%s","requestId":"req_%05d_%07d","message":{"id":"msg_%05d_%07d",'
              '"model":"%s","usage":{"input_tokens":%d,"output_tokens":%d,"cache_creation_input_tokens":%d,'
              '"cache_read_input_tokens":%d}}}\n')
filler = "const auto line = read(file); " * 104
tool_line = ('{"type":"user","timestamp":"%s","message":{"role":"user","content":[{"type":"tool_result",'
             '"content":"' + filler + '"}]}}\n')
pair_bytes = len(usage_line % ("2026-01-01T00:00:00.000Z", 0, 0, 0, 0, "claude-sonnet-4-5", 100, 20, 3, 500)) + \
    len(tool_line % "2026-01-01T00:00:00.000Z")
per_file_lines = per_file // pair_bytes
lines = per_file_lines * files
now_ms = int(time.time() * 1000)
span_ms = 5 * 3600 * 1000
step_ms = span_ms / lines
if step_ms < 1:
    sys.exit("too many lines for unique millisecond instants in five hours")
start_ms = now_ms - span_ms
models = ["claude-sonnet-4-5", "claude-opus-4-1", "claude-haiku-4-5"]

def stamp(ms):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(ms // 1000)) + ".%03dZ" % (ms % 1000)

for n in range(files):
    folder = os.path.join(root, "bench-%03d" % (n // per_project))
    os.makedirs(folder, exist_ok=True)
    parts = []
    for k in range(per_file_lines):
        g = k * files + n  # the line's place in time over the whole tree
        at = stamp(start_ms + int(g * step_ms))
        parts.append(usage_line % (at, n, k, n, k, models[g % 7 % 3], 100 + g % 900, 20 + g % 300, g % 7,
                                   g % 5000))
        parts.append(tool_line % at)
    path = os.path.join(folder, "session-%04d.jsonl" % n)
    with open(path, "w") as f:
        f.write("".join(parts))
open(marker, "w").close()
print("%s: %d files, %d usage lines, %.2f GiB" % (root, files, lines, files * per_file_lines * pair_bytes / (1 << 30)))
PY
