#!/usr/bin/env bash
# The browser client's benchmark: the release OrvaneServer on a generated organisation, with its
# web listener, and orvane-load's desktop memo relay (users from the first on) beside its web
# relay (browser-protocol sessions speaking the JSON mapping, users from WEB_FIRST on):
#
#   1. the desktop relay alone;
#   2. the web relay alone;
#   3. both at once, in one run (the desktop relay measures while the web relay runs);
#   4. idle logged-in web sessions: the server's resident memory per session.
#
# Each phase starts the server fresh (temporary folders, stopped by pid). Prints each relay's
# memos per second, the web and the desktop figures of phase 3 as shares of phase 1, and the
# server's CPU per memo.
#
#   web-bench.sh [BIN_DIR]
# Environment: PAIRS (1000: 2,000 sessions of each kind), RELAY_SECONDS (5), IDLE_SESSIONS (2000).
set -euo pipefail

BIN=${1:-@ORVANE_BIN_DIR@}
PAIRS=${PAIRS:-1000}
SECONDS_RUN=${RELAY_SECONDS:-5}
IDLE_SESSIONS=${IDLE_SESSIONS:-2000}
WEB_FIRST=$((2 * PAIRS))
EMPLOYEES=$((WEB_FIRST + 2 * PAIRS + 10))

for program in OrvaneServer Dbmend orvane-load; do
    [ -x "$BIN/$program" ] || { echo "web-bench: $BIN/$program is missing (build the release preset)" >&2; exit 1; }
done
[ -f "$BIN/web/index.html" ] || { echo "web-bench: $BIN/web is missing (target orvane_web_page)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/orvane-wbench-XXXXXX)
# shellcheck source=../bench-server.sh
source "$(dirname "$0")/bench-server.sh"

export ORVANE_HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home" ORVANE_RUNTIME_DIR="$WORK/run"
mkdir -p "$ORVANE_HOME/VeltraSoft"
PORT=$(free_port)
WEB_PORT=$(free_port)
# The load generator's sessions send far above a person's rate.
printf '[Web]\nRateMessages=1000000\n' >"$XDG_CONFIG_HOME/VeltraSoft/OrvaneServer.ini"

"$BIN/Dbmend" --create >/dev/null
"$BIN/orvane-load" generate --employees "$EMPLOYEES" --departments 50 --port "$PORT"
cp "$ORVANE_HOME/OrvaneDB.db" "$WORK/template.db"

start_server() {
    rm -rf "$ORVANE_HOME/Log_OrvaneServer" "$ORVANE_HOME"/OrvaneDB.db-*
    cp "$WORK/template.db" "$ORVANE_HOME/OrvaneDB.db"
    "$BIN/OrvaneServer" --headless --port "$PORT" --web-port "$WEB_PORT" >"$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 1 600); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$WEB_PORT") 2>/dev/null; then
            return 0
        fi
        kill -0 "$SERVER_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "web-bench: the server did not start:" >&2
    cat "$WORK/server.out" >&2
    return 1
}

rate() {
    sed -n "s/.*$1 *//p" "$2" | head -n 1 | tr -d ' ,'
}

status=0
echo "1. desktop relay alone ($PAIRS pairs):"
start_server
"$BIN/orvane-load" relay --port "$PORT" --server-pid "$SERVER_PID" --pairs "$PAIRS" \
    --seconds "$SECONDS_RUN" | tee "$WORK/desktop-alone.out" || status=1
stop_server

echo "2. web relay alone ($PAIRS pairs):"
start_server
"$BIN/orvane-load" webrelay --port "$PORT" --web-port "$WEB_PORT" --server-pid "$SERVER_PID" \
    --pairs "$PAIRS" --first "$WEB_FIRST" --seconds "$SECONDS_RUN" | tee "$WORK/web-alone.out" || status=1
stop_server

echo "3. both at once:"
start_server
# The web relay runs longer than the desktop relay's logins and measured run together, so the
# desktop figure is taken with the web relay going; the web figure covers its whole run.
"$BIN/orvane-load" webrelay --port "$PORT" --web-port "$WEB_PORT" --server-pid "$SERVER_PID" \
    --pairs "$PAIRS" --first "$WEB_FIRST" --seconds $((SECONDS_RUN * 4)) >"$WORK/web-both.out" 2>&1 &
WEB_LOAD=$!
for _ in $(seq 1 3000); do
    grep -q "web sessions logged in" "$WORK/web-both.out" && break
    kill -0 "$WEB_LOAD" 2>/dev/null || break
    sleep 0.1
done
sleep 1
"$BIN/orvane-load" relay --port "$PORT" --server-pid "$SERVER_PID" --pairs "$PAIRS" \
    --seconds "$SECONDS_RUN" | tee "$WORK/desktop-both.out" || status=1
wait "$WEB_LOAD" || status=1
cat "$WORK/web-both.out"
stop_server

desktop_alone=$(rate "memos delivered per second" "$WORK/desktop-alone.out")
desktop_both=$(rate "memos delivered per second" "$WORK/desktop-both.out")
web_alone=$(rate "web memos delivered per second" "$WORK/web-alone.out")
web_both=$(rate "web memos delivered per second" "$WORK/web-both.out")
echo "shares of the desktop relay alone ($desktop_alone memos/s):"
awk -v a="$desktop_alone" -v w="$web_alone" -v d="$desktop_both" -v b="$web_both" 'BEGIN {
    if (a > 0) {
        printf "  web relay alone                    %.2f\n", w / a
        printf "  desktop relay beside the web one   %.2f\n", d / a
        printf "  web relay beside the desktop one   %.2f\n", b / a
    }
}'

echo "4. idle web sessions ($IDLE_SESSIONS):"
start_server
"$BIN/orvane-load" webidle --port "$PORT" --web-port "$WEB_PORT" --server-pid "$SERVER_PID" \
    --users "$IDLE_SESSIONS" --first 0 || status=1
stop_server
exit $status
