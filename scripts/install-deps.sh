#!/usr/bin/env bash
# Installs every Debian package the builds, the tests and the tools need.
# Idempotent; runs as root or through sudo.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ pkg-config ccache
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth x11-utils socat imagemagick qpdf poppler-utils librsvg2-bin
  nlohmann-json3-dev libstb-dev rapidjson-dev
  zlib1g-dev libz-mingw-w64-dev
  libgcrypt20-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  libcurl4-openssl-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev googletest
  clang-16 libclang-rt-16-dev
  python3
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
else
  echo "all build dependencies present"
fi
