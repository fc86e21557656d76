#!/usr/bin/env bash
# The main job of ./run.sh: tools/main-job.sh LEAFCAST HOME
# With a display (and a leafcast that has its window) the window opens with
# the search and log pages; without one the headless mode searches the
# built-in demo site, downloads every book it finds and says where they are.
set -uo pipefail
leafcast="$1"
home="$2"

if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } &&
  "$leafcast" --help | grep -q '^  gui '; then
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
