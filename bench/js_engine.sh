#!/usr/bin/env bash
# Times bench/js_engine/workload.js inside `leafcast script`, `node` and
# Duktape's `duk`, each run ROUNDS times (default 5), and prints the median
# milliseconds each engine reports and the ratios to leafcast.
#   bench/js_engine.sh [LEAFCAST_BINARY] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
leafcast="${1:-$here/../build/release/src/cli/leafcast}"
rounds="${2:-5}"
workload="$here/js_engine/workload.js"

if [ ! -x "$leafcast" ]; then
  echo "no leafcast binary at $leafcast (build the leafcast target first)" >&2
  exit 1
fi
if ! command -v duk >/dev/null && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq duktape >/dev/null
fi

# Median of the "ms N" lines of ROUNDS runs of one engine; "-" when missing.
median_ms() {
  local times=()
  for _ in $(seq "$rounds"); do
    local out
    out="$("$@" "$workload")" || { echo "-"; return; }
    times+=("$(sed -n 's/^ms //p' <<<"$out")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p"
}

ours="$(median_ms "$leafcast" script)"
node_ms="-"
duk_ms="-"
command -v node >/dev/null && node_ms="$(median_ms node)"
command -v duk >/dev/null && duk_ms="$(median_ms duk)"

ratio() {
  if [ "$1" = "-" ] || [ "$ours" = "0" ]; then echo "n/a"; else
    awk -v a="$1" -v b="$ours" 'BEGIN { printf "%.2f", a / b }'
  fi
}
echo "median of $rounds runs (ms): leafcast $ours, node $node_ms, duk $duk_ms"
echo "node / leafcast: $(ratio "$node_ms")  (aim: above 1)"
echo "duk / leafcast:  $(ratio "$duk_ms")  (aim: at least 5)"
