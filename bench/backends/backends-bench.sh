#!/usr/bin/env bash
# The two database engines side by side in one run: the messenger benchmark's login storm,
# memo relay and offline memos (server-bench.sh) and the chart load through Pellmar
# (hosting_bench), first on SQLite, then on a throwaway PostgreSQL cluster of its own
# (scripts/postgres-cluster.sh: Unix socket only, stopped and removed at the end). Prints
# both outputs and then a table of the main figures.
#
#   backends-bench.sh [BIN_DIR]        (default: the release build's bin folder)
# Environment: EMPLOYEES, RELAY_SECONDS as for server-bench.sh; MEMBERS (10000) for the chart.
set -euo pipefail

BIN=${1:-@ORVANE_BIN_DIR@}
SOURCE=@ORVANE_SOURCE_DIR@
MEMBERS=${MEMBERS:-10000}
for program in server-bench.sh hosting_bench Pellmar OrvaneServer Dbmend orvane-load; do
    [ -x "$BIN/$program" ] || { echo "backends-bench: $BIN/$program is missing (build the release preset)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/orvane-bbench-XXXXXX)
CLUSTER=$(mktemp -d /tmp/orvane-bpg-XXXXXX)
cleanup() {
    "$SOURCE/scripts/postgres-cluster.sh" stop "$CLUSTER" || true
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

run_engine() {  # name, then the environment for it
    local name=$1
    shift
    echo "=== $name"
    env "$@" "$BIN/server-bench.sh" "$BIN" storm relay offline | tee "$WORK/$name.server"
    env "$@" "$BIN/hosting_bench" --members "$MEMBERS" | tee "$WORK/$name.chart"
}

run_engine sqlite POSTGRES=
"$SOURCE/scripts/postgres-cluster.sh" start "$CLUSTER" >/dev/null
run_engine postgresql POSTGRES="host=$CLUSTER user=orvane" PGPASSWORD=orvane-test

# The figure after TEXT on the Nth line (default the first) of FILE that holds TEXT.
figure() {
    grep -- "$2" "$WORK/$1" | sed -n "${3:-1}p" | sed "s/.*$2//" | sed 's/^[ :]*//' || true
}
row() {  # label, file suffix, text, occurrence
    printf '%-44s %-22s %s\n' "$1" "$(figure "sqlite.$2" "$3" "${4:-1}")" \
        "$(figure "postgresql.$2" "$3" "${4:-1}")"
}
echo
echo "=== side by side"
printf '%-44s %-22s %s\n' "figure" "SQLite" "PostgreSQL"
row "login storm: logins per second" server "logins per second"
row "login storm: server CPU per login" server "server CPU per login"
# The relay's figures come after the floor's (same texts), the offline ones after both.
row "memo relay: memos delivered per second" server "memos delivered per second" 2
row "memo relay: server CPU per memo" server "server CPU per memo" 2
row "memo relay: share of the floor" server "share of the floor"
row "offline memos: memos stored per second" server "memos stored per second"
row "offline memos: server CPU per memo" server "server CPU per memo" 3
row "chart load: LOAD_BEGIN to LOAD_OK" chart "LOAD_BEGIN to LOAD_OK"
row "chart load: slowest login during the load" chart "logins done by LOAD_OK"
