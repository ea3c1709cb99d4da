#!/usr/bin/env bash
# Builds everything, starts the stand-in game server on this machine and the client logged in
# to its demo account. Closing the client stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# The program allows one copy of itself per user and keeps that lock in the user's runtime
# folder; a desktop session sets one, a bare X session may not (Qt then warns and uses this
# same folder).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="/tmp/runtime-$(id -un)"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
# A second copy would end at once without a word: say why instead of starting anything.
if running=$(pgrep -u "$(id -u)" -x mirelvanta); then
    echo "scripts/play.sh: Mirelvanta is already running (process $(echo $running | tr ' ' ','));" \
        "close it first." >&2
    exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target mirelvanta mvserver

# The icon library is registered for this user, as an installer would.
build/bin/mvregister build/bin/libmirelvanta.so

# The server's files (its database, lock and output) are the player's alone.
umask 077
data="${XDG_DATA_HOME:-$HOME/.local/share}/mirelvanta"
mkdir -p -m 700 "$data"
port="${MIRELVANTA_SERVER_PORT:-8989}"

# The game goes over TLS, with a certificate this machine makes for itself on the first run;
# the client is pinned to its key, so no authority needs to know it.
if [ ! -s "$data/server.crt" ] || [ ! -s "$data/server.key" ]; then
    if ! made=$(openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -days 3650 -subj "/CN=localhost" -keyout "$data/server.key" -out "$data/server.crt" 2>&1); then
        echo "$made" >&2
        exit 1
    fi
fi
pin=$(build/bin/mvserver --tls-cert "$data/server.crt" --print-pin | sed -n 's/^tls_pin=//p')

# A fresh demo password for each run, handed over in the environment and the client's
# command line (which the client wipes), never written anywhere. Ten characters: what the
# login window's password box lets a player type, should they log in by hand.
password=$(od -An -N5 -tx1 /dev/urandom | tr -d ' \n')
MVSERVER_DEMO_PASSWORD="$password" build/bin/mvserver --db "$data/mvserver.db" \
    --listen "127.0.0.1:$port" --tls-cert "$data/server.crt" --tls-key "$data/server.key" \
    --demo-user demo >"$data/mvserver.out" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    if grep -q "listening on" "$data/mvserver.out" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$data/mvserver.out" >&2
        exit 1
    fi
    sleep 0.1
done

MIRELVANTA_SERVER_HOST=127.0.0.1 MIRELVANTA_SERVER_PORT="$port" MIRELVANTA_SERVER_TLS=1 \
    MIRELVANTA_SERVER_TLS_PIN="$pin" build/bin/mirelvanta "demo{}$password"
