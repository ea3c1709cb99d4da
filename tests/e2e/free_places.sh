# Sourced by the end-to-end scripts: an X display and a loopback port nobody uses yet.

# The first free display number from the one given.
free_display() {
    local d=$1
    while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do
        d=$((d + 1))
    done
    echo "$d"
}

# A port between 21000 and 40999 that nothing listens on.
free_port() {
    local p=$((21000 + RANDOM % 20000))
    while (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; do
        p=$((21000 + RANDOM % 20000))
    done
    echo "$p"
}
