#!/usr/bin/env bash
# Installs the Debian packages the game, its server, its tools, its tests and the clang build and checks need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    clang-14 clang-format-14 clang-tidy-14 libclang-rt-14-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libbox2d-dev libsqlite3-dev nlohmann-json3-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev libssl-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libtinyxml2-dev
    xvfb xauth
    postgresql-15 libpqxx-dev libcpp-httplib-dev libssl-dev zlib1g-dev curl
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
