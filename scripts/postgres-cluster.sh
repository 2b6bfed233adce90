#!/bin/sh
# A throwaway PostgreSQL cluster, for the tests labelled "postgresql" and the benchmarks:
#   postgres-cluster.sh start FOLDER   initdb into FOLDER/data, start it listening only on the
#                                      Unix socket in FOLDER (no TCP), superuser "orvane"
#                                      with a password (scram-sha-256)
#   postgres-cluster.sh restart FOLDER restart it (every session is ended)
#   postgres-cluster.sh stop FOLDER    stop it (by the pid it recorded if need be), remove FOLDER
# PostgreSQL refuses to run as root: as root the cluster runs as the "postgres" user that
# Debian's postgresql package creates.
set -eu
action=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
    echo "PostgreSQL is not installed (scripts/install-deps.sh installs postgresql)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

stop_cluster() {
    if [ -f "$dir/data/postmaster.pid" ]; then
        pid=$(head -n 1 "$dir/data/postmaster.pid")
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 ||
            kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}

case "$action" in
start)
    stop_cluster
    mkdir -p "$dir"
    printf 'orvane-test\n' >"$dir/pw"
    if [ "$(id -u)" = 0 ]; then
        chown postgres "$dir" "$dir/pw"
    fi
    chmod 700 "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U orvane --pwfile="$dir/pw" -E UTF8 --locale=C \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 --no-instructions >"$dir/initdb.log"
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $dir" start
    ;;
restart)
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null
    ;;
stop)
    stop_cluster
    ;;
*)
    echo "usage: postgres-cluster.sh start|restart|stop FOLDER" >&2
    exit 2
    ;;
esac
