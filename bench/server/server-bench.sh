#!/usr/bin/env bash
# The messenger server's benchmark: an organisation of 10,000 employees, the release
# OrvaneServer started fresh on it for each scenario (temporary folders, stopped by pid), and
# the five scenarios of orvane-load: login storm, memo relay, presence fan-out, offline memos,
# memory. The memo relay runs first against relay_floor (the bare relay: one epoll thread, no
# database, no log) and then against the server, and the server's figure is printed as a share
# of the floor's. The soak scenario (2,000 users in and out, memos, states and notices for
# SOAK_SECONDS, the server's memory once a minute) runs only when named.
#
#   server-bench.sh [BIN_DIR] [SCENARIO ...]     (default: the release build's bin folder,
#                                                  storm relay presence offline memory)
# Environment: EMPLOYEES (10000), DEPARTMENTS (50), RELAY_SECONDS (5), PRESENCE_SECONDS (5),
# SOAK_SECONDS (600), SOAK_CYCLE (30), IO_THREADS (the server's [Network] IoThreads; unset: its
# default). POSTGRES: a libpq connection string without dbname
# (e.g. "host=/tmp/pg user=orvane", password in PGPASSWORD) runs everything on PostgreSQL:
# the organisation is generated into the database bench_template and every scenario starts on
# a fresh copy of it, bench_run.
set -euo pipefail

BIN=${1:-@ORVANE_BIN_DIR@}
shift || true
SCENARIOS=("$@")
[ ${#SCENARIOS[@]} -gt 0 ] || SCENARIOS=(storm relay presence offline memory)
EMPLOYEES=${EMPLOYEES:-10000}
DEPARTMENTS=${DEPARTMENTS:-50}

for program in OrvaneServer Dbmend orvane-load relay_floor; do
    [ -x "$BIN/$program" ] || { echo "server-bench: $BIN/$program is missing (build the release preset)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/orvane-sbench-XXXXXX)
# shellcheck source=../bench-server.sh
source "$(dirname "$0")/bench-server.sh"

export ORVANE_HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home" ORVANE_RUNTIME_DIR="$WORK/run"
mkdir -p "$ORVANE_HOME"
PORT=$(free_port)

PSQL=$(ls -d /usr/lib/postgresql/*/bin/psql 2>/dev/null | sort -V | tail -n 1)
# Runs SQL on the cluster's maintenance database.
pg_admin() {
    "$PSQL" -q -v ON_ERROR_STOP=1 -d "$POSTGRES dbname=postgres" -c "$1" >/dev/null
}
# Points the programs' shared settings at a database of the cluster (the password is sealed
# by the first program that reads it).
use_database() {
    mkdir -p "$XDG_CONFIG_HOME/VeltraSoft"
    printf '[Database]\nConnection=%s dbname=%s\nPassword=%s\n' "$POSTGRES" "$1" \
        "${PGPASSWORD:-}" >"$XDG_CONFIG_HOME/VeltraSoft/OrvaneServer.ini"
}
# The server's I/O loops, when IO_THREADS names them (after use_database, which rewrites the file).
io_threads_setting() {
    if [ -n "${IO_THREADS:-}" ]; then
        mkdir -p "$XDG_CONFIG_HOME/VeltraSoft"
        printf '[Network]\nIoThreads=%s\n' "$IO_THREADS" >>"$XDG_CONFIG_HOME/VeltraSoft/OrvaneServer.ini"
    fi
}
io_threads_setting
if [ -n "${POSTGRES:-}" ]; then
    pg_admin "DROP DATABASE IF EXISTS bench_template WITH (FORCE)"
    pg_admin "CREATE DATABASE bench_template"
    use_database bench_template
fi

"$BIN/Dbmend" --create >/dev/null
"$BIN/orvane-load" generate --employees "$EMPLOYEES" --departments "$DEPARTMENTS" --port "$PORT"
[ -n "${POSTGRES:-}" ] || cp "$ORVANE_HOME/OrvaneDB.db" "$WORK/template.db"

# Starts the server on a fresh copy of the generated database; returns once it accepts.
start_server() {
    rm -rf "$ORVANE_HOME/Log_OrvaneServer" "$ORVANE_HOME"/OrvaneDB.db-*
    if [ -n "${POSTGRES:-}" ]; then
        pg_admin "DROP DATABASE IF EXISTS bench_run WITH (FORCE)"
        pg_admin "CREATE DATABASE bench_run TEMPLATE bench_template"
        use_database bench_run
        io_threads_setting
        printf '[DeskTop]\nVersion=B601\n' >>"$XDG_CONFIG_HOME/VeltraSoft/OrvaneServer.ini"
    else
        cp "$WORK/template.db" "$ORVANE_HOME/OrvaneDB.db"
    fi
    "$BIN/OrvaneServer" --headless --port "$PORT" >"$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 1 600); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
            return 0
        fi
        kill -0 "$SERVER_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "server-bench: the server did not start:" >&2
    cat "$WORK/server.out" >&2
    return 1
}

# The memo relay against the bare floor, on the same port and users; prints its output.
run_floor() {
    "$BIN/relay_floor" "$PORT" &
    SERVER_PID=$!
    for _ in $(seq 1 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
        sleep 0.1
    done
    echo "floor:"
    "$BIN/orvane-load" relay --port "$PORT" --server-pid "$SERVER_PID" \
        --seconds "${RELAY_SECONDS:-5}" | tee "$WORK/floor.out" || status=1
    stop_server
    echo "server:"
}

# "memos delivered per second" of an orvane-load output file.
memo_rate() {
    sed -n 's/.*memos delivered per second *//p' "$1" | tr -d ' ,'
}

status=0
for scenario in "${SCENARIOS[@]}"; do
    [ "$scenario" = relay ] && run_floor
    start_server
    args=("$scenario" --port "$PORT" --server-pid "$SERVER_PID")
    case "$scenario" in
        relay) args+=(--seconds "${RELAY_SECONDS:-5}") ;;
        presence) args+=(--seconds "${PRESENCE_SECONDS:-5}") ;;
        soak) args+=(--seconds "${SOAK_SECONDS:-600}" --cycle "${SOAK_CYCLE:-30}") ;;
    esac
    "$BIN/orvane-load" "${args[@]}" | tee "$WORK/run.out" || status=1
    if [ "$scenario" = relay ]; then
        floor=$(memo_rate "$WORK/floor.out")
        server=$(memo_rate "$WORK/run.out")
        [ -n "$floor" ] && [ -n "$server" ] &&
            awk -v s="$server" -v f="$floor" 'BEGIN { printf "  share of the floor                 %.2f\n", s / f }'
    fi
    log_bytes=$(du -sb "$ORVANE_HOME/Log_OrvaneServer" 2>/dev/null | cut -f1)
    echo "  server log written: $(( ${log_bytes:-0} / 1024 / 1024 )) MiB"
    stop_server
done
exit $status
