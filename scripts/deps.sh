#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, only when missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good lame # the win music
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    libssl-dev libsodium-dev libsqlite3-dev openssl ca-certificates
    libpq-dev postgresql haproxy # the shared store and the front-ends before it
    procps xvfb xauth xdotool x11-utils openbox libxcb1-dev fonts-dejavu-core fonts-dejavu-extra
    dpkg-dev gzip python3 lintian desktop-file-utils appstream systemd # the Debian packages
    at-spi2-core dbus-daemon python3-dbus # the client read as a screen reader reads it
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root (apt-get install ...), or install sudo, and run again." >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
