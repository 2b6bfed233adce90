#!/usr/bin/env bash
# Dbmend's conversion on a large old installation: an old-layout SQLite file of MEMBERS members
# (and as many watch-list rows) and MEMOS memos, converted by the release Dbmend headless into
# a fresh database, in temporary folders. Prints the rows, the time and the peak memory.
#
#   conversion-bench.sh [BIN_DIR]     (default: the release build's bin folder)
# Environment: MEMBERS (10000), MEMOS (100000).
set -euo pipefail

BIN=${1:-@ORVANE_BIN_DIR@}
MEMBERS=${MEMBERS:-10000}
MEMOS=${MEMOS:-100000}
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$BIN/Dbmend" ] || { echo "conversion-bench: $BIN/Dbmend is missing (build the release preset)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/orvane-dbench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin" "$WORK/data" "$WORK/config"
cp "$BIN/Dbmend" "$WORK/bin/Dbmend"
# The server Dbmend starts at the end: a stand-in that does nothing.
printf '#!/bin/sh\nexit 0\n' > "$WORK/bin/OrvaneServer"
chmod +x "$WORK/bin/OrvaneServer"
export ORVANE_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"

/usr/bin/python3 "$HERE/old_layout.py" "$WORK/data/OrvaneServer.db" "$MEMBERS" "$MEMOS"
"$BIN/Dbmend" --create > /dev/null
rm -f "$WORK/config/VeltraSoft/OrvaneServer.ini"

start=$(date +%s.%N)
if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%M" -o "$WORK/rss" "$WORK/bin/Dbmend" --headless > "$WORK/out.txt" || true
else
    "$WORK/bin/Dbmend" --headless > "$WORK/out.txt" || true
    echo 0 > "$WORK/rss"
fi
end=$(date +%s.%N)
grep -E "행을 옮겼습니다|실패" "$WORK/out.txt" || true
awk -v s="$start" -v e="$end" -v m="$MEMBERS" -v n="$MEMOS" -v rss="$(tail -1 "$WORK/rss")" \
    'BEGIN { rows = 2 * m + n + 151; t = e - s;
             printf "rows %d, %.2f s, %.0f rows/s, peak RSS %.1f MiB (0: not measured)\n",
                    rows, t, rows / t, rss / 1024 }'
