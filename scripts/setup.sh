#!/usr/bin/env bash
# Installs what building and testing Tarovin needs on Debian, then the page's npm packages.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake pkg-config git
    juce-modules-source lv2-dev lilv-utils
    libflac-dev libvorbis-dev libogg-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xdotool xauth chromium openbox
    synthv1-lv2 qmidiarp python3-mido unzip
    fluidsynth fluid-soundfont-gm
    libcurl4-openssl-dev
    ardour python3-numpy
)
command -v node > /dev/null || packages+=(nodejs)
command -v npm > /dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -f ui/package-lock.json ]; then
    (cd ui && npm ci --no-audit --no-fund --loglevel=error)
fi
