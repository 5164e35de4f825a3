#!/usr/bin/env bash
# server.sh [--data-dir DIR] [--port P] [--host H]: runs pillarhop-server in the foreground on a PostgreSQL
# 15 cluster of its own in DIR (default ~/.local/share/pillarhop-server). Installs what is missing and
# builds the server when there is none, makes the cluster on the first start (as the postgres user when
# run as root), starts it, and starts the server, which applies the migrations. Prints
# "listening on http://H:P" once the server answers. The documents the game ships with (the price list, the
# promoted games) are written on the first start. Ctrl-C or SIGTERM stops the server, then the
# cluster.
#
# The operator key is PILLARHOP_SECRET_KEY when set; otherwise the one kept in DIR/secret-key, made at
# the first start and readable by its owner only. Other pillarhop-server options go after "--".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pg-cluster.sh

data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/pillarhop-server
port=8080
host=127.0.0.1
extra=()
while [ $# -gt 0 ]; do
    case $1 in
        --data-dir) data_dir=$2; shift 2 ;;
        --port) port=$2; shift 2 ;;
        --host) host=$2; shift 2 ;;
        --) shift; extra=("$@"); break ;;
        *) echo "usage: $0 [--data-dir DIR] [--port P] [--host H] [-- SERVER OPTIONS...]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh
server_bin=build/release/pillarhop-server
if [ ! -x "$server_bin" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target pillarhop-server
fi

mkdir -p "$data_dir"
data_dir=$(realpath "$data_dir")
chmod 711 "$data_dir"
key_file=$data_dir/secret-key
if [ -z "${PILLARHOP_SECRET_KEY:-}" ] && [ ! -s "$key_file" ]; then
    (umask 077 && head -c 32 /dev/urandom | base64 | tr -d '/+=' >"$key_file")
    echo "made an operator key in $key_file"
fi

server_pid=
stop() {
    trap - INT TERM EXIT
    if [ -n "$server_pid" ]; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    pg_stop "$data_dir/postgres"
}
trap stop EXIT
trap 'exit 0' INT TERM

pg_make "$data_dir/postgres"
pg_start "$data_dir/postgres"
pg_ensure_database "$data_dir/postgres" pillarhop

key_option=()
[ -z "${PILLARHOP_SECRET_KEY:-}" ] && key_option=(--secret-key-file "$key_file")
out=$data_dir/server.out
# The price list and the promoted games the game ships with are written once, on the first start.
"$server_bin" --host "$host" --port "$port" --db "$(pg_connection "$data_dir/postgres" pillarhop)" \
    --assets assets --seed assets/data/catalog.json --seed assets/data/ourgames.json \
    "${key_option[@]}" "${extra[@]}" >"$out" &
server_pid=$!
url=$(wait_for_listening "$out" "$server_pid") || { echo "pillarhop-server did not start" >&2; exit 1; }
for _ in $(seq 100); do
    curl -s -o /dev/null "$url/device" && break
    sleep 0.1
done
echo "listening on $url"
wait "$server_pid"
