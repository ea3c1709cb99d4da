#!/usr/bin/env bash
# The README's run command as a new user starts it, on an X server of its own, with its own
# data directory and port: the demo account must reach the table logged in, the
# announcement shown and no error box anywhere.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/e2e/free_places.sh"
work=$(mktemp -d)
display=$(free_display 80)
port=$(free_port)

Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${play:-}" ] && kill -- "-$play" 2>/dev/null
    sleep 0.5
    [ -n "${play:-}" ] && kill -9 -- "-$play" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
wait_for_display "$display"
export DISPLAY=":$display"
unset QT_QPA_PLATFORM # as a new user's desktop session has it: the X server above

# A new user: nothing of the program's in the user's folders, no runtime folder set.
unset XDG_RUNTIME_DIR
export HOME="$work/home"
mkdir -p "$HOME"
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" MIRELVANTA_SERVER_PORT=$port \
    setsid "$top/scripts/play.sh" >"$work/play.log" 2>&1 &
play=$!

names() {
    xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
        xdotool getwindowname "$w" 2>/dev/null
    done
}
verdict="the announcement did not come within 120 s"
for _ in $(seq 240); do
    shown=$(names)
    if grep -qx 'Error' <<<"$shown"; then
        verdict="an error box came up"
        break
    fi
    if grep -qx 'Pengumuman' <<<"$shown"; then
        verdict=ok
        break
    fi
    if ! kill -0 "$play" 2>/dev/null; then
        verdict="the run command ended early"
        break
    fi
    sleep 0.5
done
if [ "$verdict" = ok ]; then
    # The table behind it, logged in: the table window is shown and the login window (the
    # small one of the same title) is not.
    sleep 1
    grep -qx 'Error' <<<"$(names)" && verdict="an error box came up"
    sizes=$(xdotool search --onlyvisible --name '^Mirelvanta$' 2>/dev/null | while read -r w; do
        xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p'
    done)
    grep -qx '354x184' <<<"$sizes" && verdict="the login window is still shown"
    [ -n "$(grep -vx '354x184' <<<"$sizes")" ] || verdict="no table window behind the announcement"
fi
if [ "$verdict" != ok ]; then
    echo "run command: $verdict" >&2
    echo "windows shown: $(names | tr '\n' '|')" >&2
    tail -n 20 "$work/play.log" >&2
    cat "$work/data/mirelvanta/mvserver.out" >&2 2>/dev/null
    exit 1
fi
grep -q 'XDG_RUNTIME_DIR not set' "$work/play.log" && {
    echo "run command: the program was left to guess its runtime folder" >&2
    exit 1
}
# Run again while the game is open, the command says why it starts nothing.
second=$(XDG_DATA_HOME="$work/data2" XDG_CONFIG_HOME="$work/config" \
    MIRELVANTA_SERVER_PORT=$((port + 1)) timeout 120 "$top/scripts/play.sh" 2>&1)
status=$?
if [ "$status" -ne 1 ] || ! grep -q 'Mirelvanta is already running' <<<"$second"; then
    echo "run command: a second run while the game is open gave status $status:" >&2
    echo "$second" | tail -n 5 >&2
    exit 1
fi
grep -q "listening on 127.0.0.1:$port" "$work/data/mirelvanta/mvserver.out" || {
    echo "run command: the server did not use the port it was given" >&2
    exit 1
}
echo "run command: the demo account reached the table"
