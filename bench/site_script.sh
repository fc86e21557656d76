#!/usr/bin/env bash
# A site script's download job on loopback, under leafcast and under node:
# bench/site_server serves a 300-entry GBK chapter index and 300 chapter
# pages; bench/site_script/job.js (leafcast script: down, regpick,
# regmatchs, html2txt, save) and job.mjs (node: fetch, TextDecoder, RegExp,
# string replacements, appendFileSync) fetch, pick, convert and save every
# chapter. Each job runs ROUNDS times (default 5); the script prints the
# median of the milliseconds each reports from inside and of the wall time of
# its whole process, and the ratios leafcast / node (aim: at most 1.0).
#   bench/site_script.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/release}"
rounds="${2:-5}"
leafcast="$build/src/cli/leafcast"
server="$build/bench/site_server"
for exe in "$leafcast" "$server"; do
  if [ ! -x "$exe" ]; then
    echo "no $exe (build the leafcast and site_server targets first)" >&2
    exit 1
  fi
done
command -v node >/dev/null || { echo "node is not installed" >&2; exit 1; }

work="$(mktemp -d)"
fifo="$work/keep"
mkfifo "$fifo"
"$server" <"$fifo" >"$work/port" &
server_pid=$!
exec 3>"$fifo"
cleanup() { exec 3>&-; wait "$server_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(head -n1 "$work/port")"

# Runs a job ROUNDS times; prints "INSIDE_MS WALL_MS" medians and keeps the
# job's last output in $work/last.
medians() {
  local inside=() wall=()
  for _ in $(seq "$rounds"); do
    local start end out
    start=$(date +%s%N)
    out="$("$@")"
    end=$(date +%s%N)
    echo "$out" >"$work/last"
    inside+=("$(sed -n 's/^ms //p' <<<"$out")")
    wall+=("$(((end - start) / 1000000))")
  done
  local mid=$(((rounds + 1) / 2))
  echo "$(printf '%s\n' "${inside[@]}" | sort -n | sed -n "${mid}p")" \
       "$(printf '%s\n' "${wall[@]}" | sort -n | sed -n "${mid}p")"
}

mkdir -p "$work/ours" "$work/node"
read -r ours_in ours_wall < <(medians "$leafcast" --home "$work/ours" script \
  "$here/site_script/job.js" base "$base" dir "$work/ours")
echo "leafcast: $(head -n1 "$work/last")"
read -r node_in node_wall < <(medians node "$here/site_script/job.mjs" "$base" "$work/node")
echo "node:     $(head -n1 "$work/last")"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "median of $rounds runs, inside the job (ms): leafcast $ours_in, node $node_in"
echo "median of $rounds runs, whole process (ms): leafcast $ours_wall, node $node_wall"
echo "leafcast / node inside: $(ratio "$ours_in" "$node_in")  whole: $(ratio "$ours_wall" "$node_wall")  (aim: at most 1.0)"
