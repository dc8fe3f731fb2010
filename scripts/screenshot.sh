#!/usr/bin/env bash
# Starts the built program under Xvfb with a temporary HOME and saves a PNG of
# the screen.
#   scripts/screenshot.sh OUT.png [--size 0|1|2] [--view kodi|plain] [--wait SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: screenshot.sh OUT.png [--size 0|1|2] [--view kodi|plain] [--wait SECONDS]}
shift
size=0 view=true wait=3
while (( $# )); do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --view) [[ $2 == plain ]] && view=false || view=true; shift 2 ;;
    --wait) wait=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

program=""
for b in build build-test; do
  [[ -x "$root/$b/vantrel" ]] && { program="$root/$b/vantrel"; break; }
done
[[ -n "$program" ]] || { echo "build the program first (scripts/run.sh or scripts/test.sh)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb xauth imagemagick" >&2; exit 1; }
command -v import >/dev/null || { echo "import is missing: apt-get install imagemagick" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/AppData/Roaming/.morvik" "$work/app/adbfiles"
cp "$program" "$work/app/vantrel"
cp -L /usr/bin/adb "$work/app/adbfiles/adb.exe"
cat > "$work/home/AppData/Roaming/.morvik/vantrel.json" <<JSON
{
    "backup": "$work/home",
    "checkversion": false,
    "defaultwindow": $size,
    "download": "$work/home",
    "dropdown": "0",
    "install": "$work/home",
    "localadb": "",
    "scrcpy": true,
    "startapp": "org.xbmc.kodi/org.xbmc.kodi.Splash",
    "startview": $view,
    "stopapp": "org.xbmc.kodi"
}
JSON

case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
HOME="$work/home" ANDROID_ADB_SERVER_PORT=15037 QT_QPA_PLATFORMTHEME= \
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    "$1" & pid=$!
    sleep "$2"
    import -window root "$3"
    kill $pid; wait $pid 2>/dev/null || true' _ "$work/app/vantrel" "$wait" "$out"
echo "saved $out"
