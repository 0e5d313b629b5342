#!/usr/bin/env bash
# Installs what Quorvel needs on Debian 12, then configures and builds it. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ lld pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  android-libboringssl-dev libcurl4-gnutls-dev
  nlohmann-json3-dev libicu-dev libcairo2-dev libpng-dev libtiff-dev libplist-dev libfmt-dev
  libpango1.0-dev liblcms2-dev fonts-inter fonts-dejavu-core fonts-symbola fonts-noto-color-emoji fonts-droid-fallback
  fonts-noto-core fonts-noto-cjk
  libgumbo-dev media-types
  dovecot-imapd python3-aiosmtpd openssl
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_UNITY_BUILD=ON
cmake --build build
