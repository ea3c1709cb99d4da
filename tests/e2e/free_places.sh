# Sourced by the end-to-end scripts: an X display and a loopback port nobody uses yet, and
# the wait for the X server started on the display.

# The first free display number from the one given.
free_display() {
    local d=$1
    while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do
        d=$((d + 1))
    done
    echo "$d"
}

# Waits up to five seconds for the X server of the display to take connections.
wait_for_display() {
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$1" ] && return 0
        sleep 0.1
    done
    return 0 # the first client's own error then says what is wrong
}

# A port between 21000 and 40999 that nothing listens on.
free_port() {
    local p=$((21000 + RANDOM % 20000))
    while (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; do
        p=$((21000 + RANDOM % 20000))
    done
    echo "$p"
}
