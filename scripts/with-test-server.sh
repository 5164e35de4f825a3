#!/usr/bin/env bash
# with-test-server.sh [--build DIR] CMD...: runs CMD beside a throwaway PostgreSQL cluster (in a temporary
# folder, reached through a unix socket there) and two pillarhop-server processes on it, each on a free
# loopback port. CMD sees PILLARHOP_TEST_SERVER_URL, PILLARHOP_TEST_SERVER_URL2, PILLARHOP_TEST_SECRET_KEY,
# PILLARHOP_TEST_DB (the libpq connection string) and PILLARHOP_TEST_SERVER_BIN. Servers and cluster are
# stopped and the folder removed when CMD ends, whether it passed, failed or was interrupted; the exit
# status is CMD's. PILLARHOP_TEST_SERVER_LOGS=1 prints the servers' logs when CMD fails;
# PILLARHOP_TEST_SERVER_OPTIONS replaces the servers' pool size option (--db-connections 8).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pg-cluster.sh

build=build/test
if [ "${1:-}" = "--build" ]; then
    build=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--build DIR] CMD..." >&2; exit 2; }
server_bin=$(realpath "$build/pillarhop-server")
[ -x "$server_bin" ] || { echo "$0: no $server_bin: build it first" >&2; exit 2; }

work=$(mktemp -d /tmp/pillarhop-test-server.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pg_stop "$work/pg"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A test cluster gives up durability for speed: it is thrown away at the end anyway. Benchmarks set
# PILLARHOP_TEST_DURABLE=1 to measure commits as a real cluster makes them.
pg_make "$work/pg" --no-sync
if [ -n "${PILLARHOP_TEST_DURABLE:-}" ]; then
    pg_start "$work/pg" max_connections=200
else
    pg_start "$work/pg" fsync=off synchronous_commit=off full_page_writes=off max_connections=200
fi
pg_ensure_database "$work/pg" pillarhop
db=$(pg_connection "$work/pg" pillarhop)
key=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')

# Both start at once on the empty database, as servers behind a balancer would: one applies the
# migrations and makes the signing key, the other waits for it and uses them. Limits are well above what
# the suites send; the rate limit's own test starts a server of its own.
for n in 1 2; do
    PILLARHOP_SECRET_KEY=$key "$server_bin" --port 0 --db "$db" --rate-limit 100000 --rate-burst 100000 \
        ${PILLARHOP_TEST_SERVER_OPTIONS:---db-connections 8} >"$work/server$n.out" 2>"$work/server$n.log" &
    pids+=($!)
done
urls=()
for n in 1 2; do
    if ! url=$(wait_for_listening "$work/server$n.out" "${pids[$((n - 1))]}"); then
        echo "$0: pillarhop-server $n did not start:" >&2
        cat "$work/server$n.log" >&2
        exit 1
    fi
    urls+=("$url")
done

set +e
PILLARHOP_TEST_SERVER_URL=${urls[0]} PILLARHOP_TEST_SERVER_URL2=${urls[1]} PILLARHOP_TEST_SECRET_KEY=$key \
    PILLARHOP_TEST_DB=$db PILLARHOP_TEST_SERVER_BIN=$server_bin "$@"
status=$?
set -e
if [ $status -ne 0 ] && [ -n "${PILLARHOP_TEST_SERVER_LOGS:-}" ]; then
    for n in 1 2; do cat "$work/server$n.log" >&2; done
fi
exit $status
