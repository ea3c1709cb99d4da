#!/usr/bin/env bash
# The Debian packages as an operator and a player install them: packed from the built tree,
# lintian clean, installed with dpkg; the installed server on a free loopback port and the
# installed client started from bin/mirelvanta on an X server of its own log in and reach the
# table; the installed updater refuses to replace the package's programs; then both packages
# are purged and nothing they held is left. Installing needs root: as anyone else it skips.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/e2e/free_places.sh"
skip=77
packages=(mirelvanta mirelvanta-server)

if [ "$(id -u)" -ne 0 ]; then
    echo "packages: skipped: installing packages needs root"
    exit $skip
fi
for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q installed; then
        echo "packages: skipped: $p is installed on this machine already; it is left alone"
        exit $skip
    fi
done

work=$(mktemp -d)
chmod 755 "$work"
fail() {
    echo "packages: $*" >&2
    exit 1
}
cleanup() {
    [ -n "${client:-}" ] && kill "$client" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    [ -n "${http:-}" ] && kill "$http" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    for p in "${packages[@]}"; do
        dpkg-query -W "$p" >/dev/null 2>&1 && dpkg --purge "$p" >/dev/null 2>&1
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Packed from the tree the test command built, not built again.
"$top/scripts/package.sh" --built >"$work/package.log" 2>&1 || {
    cat "$work/package.log" >&2
    fail "the packages could not be made"
}
client_deb=$(ls "$top"/build/packages/mirelvanta_*.deb)
server_deb=$(ls "$top"/build/packages/mirelvanta-server_*.deb)

lintian --fail-on error,warning "$client_deb" "$server_deb" >"$work/lintian.log" 2>&1
lint=$?
grep -E '^[EW]: ' "$work/lintian.log" >&2 && fail "lintian finds fault with the packages"
[ "$lint" -eq 0 ] || { cat "$work/lintian.log" >&2; fail "lintian failed ($lint)"; }

dpkg -i "$client_deb" "$server_deb" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log" >&2
    fail "dpkg -i failed"
}
listed=$(dpkg -L "${packages[@]}")
program=/usr/lib/mirelvanta
[ -x /usr/bin/mirelvanta ] && [ -x /usr/bin/mvserver ] && [ -x "$program/updatemv" ] ||
    fail "the programs are not where they belong"

desktop-file-validate /usr/share/applications/example.mirelvanta.Mirelvanta.desktop >&2 ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net /usr/share/metainfo/example.mirelvanta.Mirelvanta.metainfo.xml \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
verify=$(systemd-analyze verify /lib/systemd/system/mvserver.service 2>&1)
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
for px in 16 22 24 32 48 64 128 256; do
    size=$(file -b "/usr/share/icons/hicolor/${px}x$px/apps/mirelvanta.png")
    grep -q "$px x $px" <<<"$size" || fail "the ${px} px icon is $size"
done

# What the program folder holds before the programs run: they must write nothing there.
before=$(find "$program" -printf '%p %s %T@\n' | sort)

display=$(free_display 90)
port=$(free_port)
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for_display "$display"
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
# A runtime folder of its own: the one-copy lock of a client running elsewhere is not this one's.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
wm=$!
sleep 0.5

# A player of their own: nothing of the program's in their folders.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
password=$(od -An -N5 -tx1 /dev/urandom | tr -d ' \n')
MVSERVER_DEMO_PASSWORD="$password" /usr/bin/mvserver --db "$work/mvserver.db" \
    --listen "127.0.0.1:$port" --demo-user demo >"$work/mvserver.out" 2>&1 &
server=$!
for _ in $(seq 100); do
    grep -q "listening on" "$work/mvserver.out" && break
    kill -0 "$server" 2>/dev/null || { cat "$work/mvserver.out" >&2; fail "the installed server ended"; }
    sleep 0.1
done
grep -q "listening on 127.0.0.1:$port" "$work/mvserver.out" || fail "the installed server does not listen"

names() {
    xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
        xdotool getwindowname "$w" 2>/dev/null
    done
}
MIRELVANTA_SERVER_PORT=$port /usr/bin/mirelvanta "demo{}$password" >"$work/client.log" 2>&1 &
client=$!
verdict="the announcement did not come within 60 s"
for _ in $(seq 120); do
    shown=$(names)
    grep -qx 'Error' <<<"$shown" && { verdict="an error box came up"; break; }
    grep -qx 'Pengumuman' <<<"$shown" && { verdict=ok; break; }
    kill -0 "$client" 2>/dev/null || { verdict="the installed client ended"; break; }
    sleep 0.5
done
if [ "$verdict" = ok ]; then
    sleep 1
    sizes=$(xdotool search --onlyvisible --name '^Mirelvanta$' 2>/dev/null | while read -r w; do
        xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p'
    done)
    [ -n "$(grep -vx '354x184' <<<"$sizes")" ] || verdict="no table window behind the announcement"
fi
[ "$verdict" = ok ] || {
    echo "windows shown: $(names | tr '\n' '|')" >&2
    cat "$work/client.log" "$work/mvserver.out" >&2
    fail "the installed client: $verdict"
}
# Its first start registered the icon library for the player.
grep -q "InprocServer32=$program/libmirelvanta.so" "$XDG_CONFIG_HOME/Mirelvanta/classes.conf" ||
    fail "the installed client did not register its icon library for the player"

# The player's options, saved from Alat > Pilihan with the keyboard, go to their own folder.
window_named() { # the first shown window of this exact name, waited for
    local w=""
    for _ in $(seq 40); do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$w" ] && break
        sleep 0.25
    done
    echo "$w"
}
announcement=$(window_named Pengumuman)
xdotool windowactivate --sync "$announcement" key Return 2>/dev/null
sleep 0.5
table=$(xdotool search --onlyvisible --name '^Mirelvanta$' 2>/dev/null | while read -r w; do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 354x184' || echo "$w"
done | head -n 1)
xdotool windowactivate --sync "$table" key alt+a Return 2>/dev/null
options=$(window_named ' Pilihan')
[ -n "$options" ] || fail "Alat > Pilihan opened no window ($(names | tr '\n' '|'))"
xdotool windowactivate --sync "$options" key Return 2>/dev/null
for _ in $(seq 20); do
    [ -s "$XDG_CONFIG_HOME/Mirelvanta/setting.dat" ] && break
    sleep 0.25
done
[ "$(wc -c <"$XDG_CONFIG_HOME/Mirelvanta/setting.dat" 2>/dev/null)" = 4 ] ||
    fail "the options were not saved in the player's folder ($(names | tr '\n' '|'))"

# The updater in the package's folder: a new version announced with a key to check it by is
# still not fetched; the player is sent to the download page.
key=$(printf '%064d' 7)
cp /etc/mirelvanta/mirelvanta.ini "$work/ini.saved"
printf '[operator]\nupdate_key=%s\n' "$key" >>/etc/mirelvanta/mirelvanta.ini
mkdir -p "$work/web"
http_port=$(free_port)
/usr/bin/python3 -m http.server "$http_port" --bind 127.0.0.1 --directory "$work/web" \
    >"$work/http.log" 2>&1 &
http=$!
sleep 1
BROWSER=true "$program/updatemv" \
    "http://127.0.0.1:$http_port/mirelvanta.bin;5000;https://mirelvanta.example/unduh" \
    >"$work/updater.log" 2>&1 &
updater=$!
box=""
for _ in $(seq 40); do
    box=$(xdotool search --onlyvisible --name '^updatemv$' 2>/dev/null | head -n 1)
    [ -n "$box" ] && break
    sleep 0.25
done
[ -n "$box" ] || fail "the installed updater showed no box"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
for _ in $(seq 40); do
    kill -0 "$updater" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$updater" 2>/dev/null && fail "the installed updater did not end after its box"
grep -q 'GET ' "$work/http.log" && fail "the installed updater fetched: $(grep 'GET ' "$work/http.log")"
cp "$work/ini.saved" /etc/mirelvanta/mirelvanta.ini

kill "$client" 2>/dev/null
wait "$client" 2>/dev/null
client=""
after=$(find "$program" -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the programs wrote in the package's folders: $(diff <(echo "$before") <(echo "$after"))"

kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
server=""
dpkg --purge "${packages[@]}" >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "dpkg --purge failed"; }
# Every file and link the packages held, and the folders that were theirs alone, are gone.
left=""
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    if [ -d "$path" ]; then
        case "$path" in
        "$program" | /etc/mirelvanta | /usr/share/doc/mirelvanta*) left+="$path " ;;
        esac
    else
        left+="$path "
    fi
done <<<"$listed"
[ -z "$left" ] || fail "left after purging: $left"
echo "packages: made, lintian clean, installed, played to the table, purged without a trace"
