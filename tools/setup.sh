#!/usr/bin/env bash
# Installs what the build needs from Debian's packages (as root), or says
# which apt-get line to run, then configures and builds into build/.
# Arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  libfreetype-dev libfontconfig-dev fontconfig libleptonica-dev libpng-dev libjpeg-dev libtiff-dev zlib1g-dev
  libtesseract-dev tesseract-ocr-eng libopencv-dev libicu-dev nlohmann-json3-dev libcli11-dev groff python3-fonttools
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 fonts-freefont-ttf fonts-urw-base35
  clang libclang-rt-14-dev valgrind netpbm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "setup: missing packages; run as root:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
