#!/usr/bin/env bash
# Lays out the application folder beside the built program:
#   adbfiles/adb.exe  the adb client
#   adbfiles/aapt     the APK reader
#   adbfiles/busybox  a static busybox for the ARM devices the program serves
set -euo pipefail
appdir=${1:?usage: layout-appdir.sh APPDIR}
adbfiles="$appdir/adbfiles"
mkdir -p "$adbfiles" "$adbfiles/scrcpy" "$adbfiles/remotes" "$adbfiles/splash"
cp -L /usr/bin/adb "$adbfiles/adb.exe"
cp -L /usr/bin/aapt "$adbfiles/aapt"

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

if [[ ! -x "$adbfiles/busybox" ]]; then
  if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    as_root dpkg --add-architecture armhf
    as_root apt-get update -qq
  fi
  work=$(mktemp -d)
  chmod 777 "$work" # apt downloads as its own user
  trap 'rm -rf "$work"' EXIT
  ( cd "$work" && apt-get download -qq busybox-static:armhf )
  dpkg-deb -x "$work"/busybox-static_*_armhf.deb "$work/root"
  cp "$work/root/bin/busybox" "$adbfiles/busybox"
  chmod 755 "$adbfiles/busybox"
fi
