#!/bin/sh
# Runs HtmlToText (through html_to_text_bench) and common html-to-text tools
# on the same generated chapter pages and prints MB/s and our speed ratio.
# As root it installs the tools it misses (lynx, w3m, html2text,
# python3-html2text). Not run by CI.
#
# Usage: bench/html_compare.sh BUILD_DIR
set -eu

build=${1:?usage: html_compare.sh BUILD_DIR}
bench="$build/bench/html_to_text_bench"
[ -x "$bench" ] || { echo "build the html_to_text_bench target first" >&2; exit 1; }

if [ "$(id -u)" = 0 ]; then
  missing=""
  command -v lynx >/dev/null || missing="$missing lynx"
  command -v w3m >/dev/null || missing="$missing w3m"
  command -v html2text >/dev/null || missing="$missing html2text"
  /usr/bin/python3 -c 'import html2text' 2>/dev/null || missing="$missing python3-html2text"
  if [ -n "$missing" ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds (with fractions) a command takes, best of three.
best_time() {
  best=""
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

for mb in 1 10; do
  page="$work/page$mb.html"
  "$bench" --dump-page=$mb >"$page"
  size=$(stat -c %s "$page")
  # The fastest repetition; the aggregate rows (mean, median...) are skipped.
  ours=$("$bench" --benchmark_filter="BM_HtmlToText/MB:$mb/freespace:0/" \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /repeats:[0-9]+"$/ { t = $3 / 1000; if (best == "" || t < best) best = t }
             END { print best }')
  ours_mbs=$(echo "$size / 1048576 / $ours" | bc -l)
  printf '%s MB page: HtmlToText %.1f MB/s\n' "$mb" "$ours_mbs"
  for tool in "lynx -dump -force_html -nolist -stdin" "w3m -dump -T text/html" "html2text" \
    "/usr/bin/python3 -m html2text"; do
    name=${tool%% *}
    [ "$tool" = "/usr/bin/python3 -m html2text" ] && name=python3-html2text
    if [ "$name" = python3-html2text ]; then
      /usr/bin/python3 -c 'import html2text' 2>/dev/null || { echo "  $name: not installed"; continue; }
    else
      command -v "$name" >/dev/null || { echo "  $name: not installed"; continue; }
    fi
    # shellcheck disable=SC2086
    t=$(best_time sh -c "$tool < '$page'")
    out=$(sh -c "$tool < '$page'" 2>/dev/null | wc -c)
    mbs=$(echo "$size / 1048576 / $t" | bc -l)
    ratio=$(echo "$ours_mbs / $mbs" | bc -l)
    printf '  %-18s %8.1f MB/s   HtmlToText is %.1fx its speed (%s bytes of text)\n' \
      "$name" "$mbs" "$ratio" "$out"
  done
done
