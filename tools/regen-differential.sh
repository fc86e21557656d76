#!/usr/bin/env bash
# Regenerates tests/data/differential/*/NAME.expected from the real compilers:
# Free Pascal (objfpc mode) for .pas, g++ for .c and the Gambas scripter for
# .bas. A language whose compiler is missing is skipped with a note. Each
# program is compiled as written after its "#language" line, with a small
# header that gives it the script's lg() and the library routines it uses.
#
# Usage: tools/regen-differential.sh [NAME...]   (default: every program)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
data="$root/tests/data/differential"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT


selected() {
  local name="$1"
  shift
  [ $# -eq 0 ] && return 0
  for n in "$@"; do [ "$n" = "$name" ] && return 0; done
  return 1
}

pascal_header() {
  cat <<'PAS'
program differential;
{$mode objfpc}{$H+}
uses SysUtils, Math;
procedure lg(const s: string); overload; begin WriteLn(s); end;
procedure lg(v: Int64); overload; begin WriteLn(v); end;
PAS
}

c_header() {
  cat <<'CPP'
#include <cmath>
#include <iostream>
#include <string>
using namespace std;
static void lg(const string& s) { cout << s << '\n'; }
static void lg(const char* s) { cout << s << '\n'; }
static void lg(long long v) { cout << v << '\n'; }
static void lg(int v) { cout << v << '\n'; }
static string IntToStr(long long v) { return to_string(v); }
static int Length(const string& s) { return static_cast<int>(s.size()); }
static string Copy(const string& s, int i, int n) { return s.substr(i - 1, n); }
CPP
}

regen_pascal() {
  local src="$1" name
  name="$(basename "$src" .pas)"
  mkdir -p "$work/pas/$name"
  { pascal_header; tail -n +2 "$src"; } > "$work/pas/$name/differential.pas"
  if ! fpc -Mobjfpc -Sh -O1 -v0 -o"$work/pas/$name/prog" "$work/pas/$name/differential.pas" \
      > "$work/pas/$name/log" 2>&1; then
    echo "fpc failed on $src:" >&2
    cat "$work/pas/$name/log" >&2
    return 1
  fi
  "$work/pas/$name/prog" > "${src%.pas}.expected"
}

regen_c() {
  local src="$1" name
  name="$(basename "$src" .c)"
  mkdir -p "$work/c/$name"
  { c_header; tail -n +2 "$src"; } > "$work/c/$name/differential.cpp"
  # A program's units (#include "NAME") are found beside it, as the engine finds them.
  g++ -std=c++17 -O1 -w -I "$(dirname "$src")" -o "$work/c/$name/prog" \
    "$work/c/$name/differential.cpp"
  "$work/c/$name/prog" > "${src%.c}.expected"
}

regen_basic() {
  local src="$1" name
  name="$(basename "$src" .bas)"
  mkdir -p "$work/bas/$name"
  # Gambas scripts print with Print; lg is the script's own output routine.
  { echo 'Sub lg(Optional v As Variant = "")'; echo '  Print Str(v)'; echo 'End'
    tail -n +2 "$src"; } > "$work/bas/$name/differential.gbs"
  gbs3 "$work/bas/$name/differential.gbs" > "${src%.bas}.expected"
}

status=0
for src in "$data"/pascal/*.pas "$data"/c/*.c "$data"/basic/*.bas; do
  [ -e "$src" ] || continue
  name="$(basename "${src%.*}")"
  selected "$name" "$@" || continue
  case "$src" in
    *.pas) command -v fpc > /dev/null || { echo "skip $src: no fpc" >&2; continue; }
           regen_pascal "$src" || status=1 ;;
    *.c) command -v g++ > /dev/null || { echo "skip $src: no g++" >&2; continue; }
         regen_c "$src" || status=1 ;;
    *.bas)
      # Basic programs whose expected output follows classic VB where Gambas
      # departs from it keep a hand-checked file (marked by a comment line
      # "' vb" after the language line).
      if head -n 2 "$src" | grep -q "^' *vb"; then echo "keep $src: classic VB output" >&2; continue; fi
      command -v gbs3 > /dev/null || { echo "skip $src: no gbs3" >&2; continue; }
      regen_basic "$src" || status=1 ;;
  esac
  echo "regenerated $src"
done
exit $status
