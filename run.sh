#!/usr/bin/env bash
# Installs what is missing, builds Leafcast in Release and runs its main job
# with this folder as the program folder (scripts in app/, books in
# download/). With arguments, runs `leafcast ARGS...` instead.
#
# With a display the window opens with the search and log pages; without one
# the headless mode searches the built-in demo site, downloads what it finds
# and says where the books are.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEAFCAST_BENCH=OFF >/dev/null
cmake --build build/release --target leafcast -j "$(nproc)"
leafcast=build/release/src/cli/leafcast
home="$(pwd)"

if [ $# -gt 0 ]; then
  exec "$leafcast" --home "$home" "$@"
fi

if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } &&
  "$leafcast" --help | grep -q '^  gui'; then
  exec "$leafcast" --home "$home" gui
fi

query='夜'
echo "No display: searching the built-in demo site for \"$query\" and downloading every book found."
echo "(leafcast run search 'q||$query' --start all; see docs/script-guide.md)"
status=0
"$leafcast" --home "$home" run search "q||$query" --start all || status=$?
if [ -d "$home/download" ]; then
  echo "The books are in $home/download/:"
  ls -1 "$home/download"
fi
exit "$status"
