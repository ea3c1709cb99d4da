#!/usr/bin/env bash
# The running client as a screen reader reads it over AT-SPI, on a session bus and an X server
# of its own: the login window's boxes and buttons by name, then, logged in to a stand-in
# server, the table's credit in the canvas's words. Skipped (status 77) where the machine has
# no AT-SPI bus.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_places.sh"
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ] || ! command -v dbus-run-session >/dev/null ||
    ! /usr/bin/python3 -c 'import dbus' 2>/dev/null; then
    echo "atspi: no AT-SPI bus here (at-spi2-core, dbus, python3-dbus): skipped"
    exit 77
fi
if [ -z "${ATSPI_INNER:-}" ]; then
    ATSPI_INNER=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
display=$(free_display 120)
port=$(free_port)
"$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
    kill "${client:-}" "${server:-}" "$xvfb" "$bus" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
wait_for_display "$display"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p -m 700 "$HOME" "$XDG_RUNTIME_DIR"

atspi() { /usr/bin/python3 "$here/atspi_tree.py" "$@"; }
# Does what a screen reader's user does, retried while the window it needs is on its way.
act() {
    for _ in $(seq 20); do
        atspi "$@" 2>>"$work/tree.err" && return 0
        sleep 0.5
    done
    echo "atspi: could not $*" >&2
    exit 1
}

# Waits until the tree has a line matching the pattern; prints the tree when it never comes.
expect_tree() {
    local what=$1 pattern=$2
    for _ in $(seq 60); do
        atspi tree >"$work/tree" 2>"$work/tree.err"
        grep -qP "$pattern" "$work/tree" && return 0
        sleep 0.5
    done
    echo "atspi: $what is not in the tree a screen reader reads:" >&2
    cat "$work/tree" "$work/tree.err" >&2
    exit 1
}

# The login window, with no server to go to.
MIRELVANTA_SERVER_HOST=127.0.0.1 MIRELVANTA_SERVER_PORT=$port "$bin/mirelvanta" \
    >"$work/client1.log" 2>&1 &
client=$!
expect_tree "the user name box" '^\d+\ttext\tUsername\t'
expect_tree "the password box" '^\d+\t(text|password text)\tPassword\t'
expect_tree "the login button" '^\d+\tpush button\tLogin\t'
kill "$client"
wait "$client" 2>/dev/null

# Logged in, the player's money before a seat; then a seat chosen from the lobby as a screen
# reader's user chooses it, and the canvas tells the table and its credit.
MVSERVER_DEMO_PASSWORD=rahasia1 "$bin/mvserver" --db "$work/mvserver.db" \
    --listen "127.0.0.1:$port" --demo-user demo >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    grep -q "listening on" "$work/server.log" && break
    sleep 0.1
done
MIRELVANTA_SERVER_HOST=127.0.0.1 MIRELVANTA_SERVER_PORT=$port "$bin/mirelvanta" 'demo{}rahasia1' \
    >"$work/client2.log" 2>&1 &
client=$!
expect_tree "the money before a seat" '^\d+\tgraphic\tMeja\tBelum duduk di meja\. Saldo 100000\.'
atspi listen 8 >"$work/told" 2>"$work/listen.err" &
listener=$!
sleep 1 # the listener's request is with the registry
act press "menu item" "Pilih Meja"
act select-row "Daftar meja" 0
act press "push button" "Pilih"
expect_tree "the table's credit" '^\d+\tgraphic\tMeja\tMeja 1\. Credit 0\. Bet 0\. Demo\. Jackpot: '
# ... and it was told, not only there to be read.
wait "$listener"
grep -q '^Meja 1\. Credit 0\. Bet 0\. Demo\.' "$work/told" || {
    echo "atspi: the seat was not announced; told:" >&2
    cat "$work/told" "$work/listen.err" >&2
    exit 1
}
echo "atspi: the login boxes, the login button and the table's credit were read, the seat told"
