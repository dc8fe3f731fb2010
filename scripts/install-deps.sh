#!/usr/bin/env bash
# Installs the Debian packages the program needs; with --tests also those of
# the tests. Uses sudo when not run as root. Installs only what is missing.
set -euo pipefail

packages=(cmake g++ make qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5network5 libssl3
          fonts-dejavu-core adb aapt)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(busybox-static python3 xvfb xauth imagemagick x11-apps zip libsqlite3-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

if (( ${#missing[@]} )); then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
