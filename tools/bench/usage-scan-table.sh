#!/bin/bash
# The usage scan's speed over an existing log tree (tools/bench/make-usage-tree.sh HOME GIB makes
# one), each figure with the load averages it was taken under, since the machine may be shared:
#   - the program's first scan (UsageScanBenchmark --home, the default workers) against `cat` of
#     the same files, both with the files in the page cache;
#   - the log cache's first read against a plain read of the same bytes (UsageLogCacheBenchmark
#     --tree), hot and, unless --hot-only, cold, for 1, 2 and 4 workers.
#   tools/bench/usage-scan-table.sh [--repeat N] [--hot-only] HOME
set -euo pipefail

repeat=3
hot_only=0
while [ $# -gt 1 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --hot-only) hot_only=1; shift ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || ! [ -d "$1/.claude/projects" ] || ! [[ "$repeat" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [--repeat N] [--hot-only] HOME   (HOME/.claude/projects holds the logs)" >&2
  exit 2
fi
home="$(cd "$1" && pwd -P)"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
tools="$repo/build/tools"
for program in UsageScanBenchmark UsageLogCacheBenchmark; do
  if [ ! -x "$tools/$program" ]; then
    echo "$0: $tools/$program is missing; build it first" >&2
    exit 1
  fi
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
find "$home/.claude/projects" -name '*.jsonl' -type f -print0 | sort -z > "$list"
bytes="$(xargs -0 cat < "$list" | wc -c)"
echo "tree $home: $((bytes / 1048576)) MiB in $(tr -cd '\0' < "$list" | wc -c) logs"

xargs -0 cat < "$list" > /dev/null  # into the page cache
for ((i = 1; i <= repeat; i++)); do
  start=$(date +%s%N)
  xargs -0 cat < "$list" > /dev/null
  cat_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  cat_load="$(load)"
  scan_ms="$("$tools/UsageScanBenchmark" --home="$home" --benchmark_filter=BM_FirstScan 2>/dev/null |
    sed -n 's/^first scan \([0-9.]*\) ms wall.*/\1/p')"
  echo "first scan vs cat, warm: cat ${cat_ms} ms (load $cat_load), first scan ${scan_ms} ms (load $(load));" \
    "the scan at $(python3 -c "print('%.2f' % ($cat_ms / $scan_ms))")x cat's speed"
done

filter='PlainRead/chunks|ReadAndKeyScan|FirstRead'
[ "$hot_only" = 1 ] && filter='(PlainRead/chunks|ReadAndKeyScan|FirstRead).*/hot'
for ((i = 1; i <= repeat; i++)); do
  echo "log cache against a plain read, run $i (load $(load)):"
  "$tools/UsageLogCacheBenchmark" --tree="$home" --threads=1,2,4 --benchmark_filter="$filter" 2>/dev/null |
    sed -n '/^Summary/,$p'
done
