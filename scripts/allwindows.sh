#!/usr/bin/env bash
# Opens every window and dialog of the built program in turn under Xvfb, with a
# temporary HOME and the tests' fake adb, and saves a PNG of each in OUTDIR
# (OUTDIR/windows.txt lists them with title, size and layout hints).
#   scripts/allwindows.sh OUTDIR
# Builds nothing: build with the tests first (scripts/test.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: allwindows.sh OUTDIR}

program=""
for b in build-test build build-win; do
  [[ -x "$root/$b/tests/windowgallery" ]] && { program="$root/$b/tests/windowgallery"; break; }
done
[[ -n "$program" ]] || { echo "build the tests first (scripts/test.sh)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb xauth" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d /tmp/vantrel-windows-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/run"
chmod 700 "$work/run"

cd "$work"
HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
  ANDROID_ADB_SERVER_PORT=15037 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$program" "$out"
echo "saved the windows in $out"
