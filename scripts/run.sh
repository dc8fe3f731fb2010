#!/usr/bin/env bash
# Installs what is missing, builds in build/, lays out the application folder
# and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
bash scripts/layout-appdir.sh build

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "vantrel is built in build/, but there is no display to show its window on (DISPLAY is not set)." >&2
  echo "Run it from a desktop session: build/vantrel" >&2
  exit 1
fi
exec build/vantrel
