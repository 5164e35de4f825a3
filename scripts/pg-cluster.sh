# Shared by server.sh and with-test-server.sh: a PostgreSQL 15 cluster in a folder of ours, reached only
# through a unix socket in that folder. PostgreSQL refuses to run as root, so as root its programs run as
# the postgres user, which then owns the cluster's folders. Source it; it defines functions only.

pg_bin=/usr/lib/postgresql/15/bin

as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# pg_make DIR: makes the cluster in DIR/data (once) and the socket folder DIR/socket.
pg_make() {
    local dir=$1
    mkdir -p "$dir/data" "$dir/socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir" "$dir/data" "$dir/socket"
    fi
    chmod 700 "$dir/data" "$dir/socket"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        # Trust on the socket only: nothing listens on the network, and only the socket folder's owner
        # (and root) may open the socket.
        as_postgres "$pg_bin/initdb" -D "$dir/data" --username=postgres --auth=trust --encoding=UTF8 \
            --locale=C.UTF-8 "${@:2}" >"$dir/initdb.log"
    fi
}

# pg_start DIR [SETTING...]: starts the cluster of DIR, waiting until it takes connections.
pg_start() {
    local dir=$1
    shift
    local options="-c listen_addresses='' -k $dir/socket -c unix_socket_permissions=0700"
    for setting in "$@"; do options+=" -c $setting"; done
    as_postgres "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -o "$options" -w -t 60 start >/dev/null
}

pg_stop() {
    local dir=$1
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_postgres "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null || true
    fi
}

# pg_connection DIR DATABASE: the libpq connection string of a database of the cluster.
pg_connection() {
    echo "host=$1/socket user=postgres dbname=$2"
}

# pg_ensure_database DIR DATABASE
pg_ensure_database() {
    local exists
    exists=$(as_postgres "$pg_bin/psql" -h "$1/socket" -U postgres -d postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = '$2'" 2>/dev/null || true)
    [ "$exists" = 1 ] || as_postgres "$pg_bin/createdb" -h "$1/socket" -U postgres "$2"
}

# wait_for_listening FILE PID: the address a pillarhop-server prints once it listens (at most 60 s).
wait_for_listening() {
    local file=$1 pid=$2
    for _ in $(seq 600); do
        if grep -q '^listening on ' "$file" 2>/dev/null; then
            sed -n 's/^listening on //p' "$file" | head -n 1
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
