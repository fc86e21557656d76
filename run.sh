#!/usr/bin/env bash
# Installs what is missing, builds Leafcast in Release and runs its main job
# with this folder as the program folder (scripts in app/, books in
# download/). With arguments, runs `leafcast ARGS...` instead.
#
# The main job is tools/main-job.sh: with a display the window opens with the
# search and log pages; without one the headless mode searches the built-in
# demo site, downloads what it finds and says where the books are.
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

exec ./tools/main-job.sh "$leafcast" "$home"
