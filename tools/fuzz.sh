#!/bin/sh
# Fuzzes the text routines and the script translators with libFuzzer,
# AddressSanitizer and UBSan.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS (default 600) is the whole run, shared evenly by the targets:
# regex, codecs, paths_split, translators, pages (default: all five). Each target
# keeps its corpus in build/fuzz/corpus/TARGET, so later runs go on from
# where earlier ones stopped, and first runs the inputs of tests/fuzz/seeds/TARGET
# when there are any; a failing input is left in build/fuzz/ and the script
# exits non-zero. Needs clang 16 with libFuzzer (older ones lack C++20
# pieces the sources use); installs it when missing.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-regex codecs paths_split translators pages}
out=$root/build/fuzz
jobs=$(nproc 2>/dev/null || echo 2)

cxx=clang++-16
probe='extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }'
if ! command -v $cxx >/dev/null 2>&1 || ! echo "$probe" |
  $cxx -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null >/dev/null 2>&1; then
  echo "fuzz: installing clang 16"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-16 libclang-rt-16-dev
fi

mkdir -p "$out/obj" "$out/generated"
printf '#pragma once\n#define LEAFCAST_VERSION "0.0.0.0"\n' >"$out/generated/leafcast_version.h"

flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
  -fno-sanitize-recover=undefined -I$root/src -I$root/tests -I$root/tests/fuzz -I$out/generated
  $(pkg-config --cflags icu-uc icu-i18n libpcre2-8 gumbo zlib libcrypto libzip libelf)"
libs="$(pkg-config --libs icu-uc icu-i18n libpcre2-8 gumbo zlib libcrypto libzip libelf) -lpthread"

# The translations' prelude is compiled in as the build does it.
cmake -DOUTPUT="$out/generated/runtime_js.cpp" -DBASE="$root/src/runtime" \
  -DFILES=lang/translation_prelude.js -DHEADER=runtime/embedded_js.h -DNAMESPACE=leafcast \
  -P "$root/cmake/embed_assets.cmake"

# The code under test, built once with the sanitizers (and rebuilt when it or
# any header is newer).
sources="$(ls "$root"/src/text/*.cpp) $root/src/library/mask_match.cpp
  $(ls "$root"/src/runtime/lang/*.cpp) $root/src/runtime/embedded_js.cpp
  $out/generated/runtime_js.cpp"
objects=""
running=0
rm -f "$out/compile-failed"
for src in $sources; do
  obj=$out/obj/$(echo "${src#"$root"/src/}" | tr / _).o
  objects="$objects $obj"
  if [ ! -f "$obj" ] || [ -n "$(find "$src" -newer "$obj")" ] ||
    [ -n "$(find "$root/src" -name '*.h' -newer "$obj" -print -quit)" ]; then
    echo "fuzz: compiling ${src#"$root"/}"
    # shellcheck disable=SC2086
    { $cxx $flags -fsanitize=fuzzer-no-link -c "$src" -o "$obj" || touch "$out/compile-failed"; } &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait
      running=0
    fi
  fi
done
wait
if [ -f "$out/compile-failed" ]; then
  echo "fuzz: the sources did not compile"
  exit 1
fi

count=$(echo "$targets" | wc -w)
per_target=$((seconds / count))
[ "$per_target" -ge 1 ] || per_target=1
status=0
for target in $targets; do
  echo "fuzz: building $target"
  # shellcheck disable=SC2086
  $cxx $flags -fsanitize=fuzzer "$root/tests/fuzz/${target}_fuzz.cpp" $objects $libs \
    -o "$out/${target}_fuzz"
  mkdir -p "$out/corpus/$target"
  seeds=""
  [ -d "$root/tests/fuzz/seeds/$target" ] && seeds="$root/tests/fuzz/seeds/$target"
  echo "fuzz: running $target for ${per_target}s"
  # shellcheck disable=SC2086
  if ! (cd "$out" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "./${target}_fuzz" -max_total_time="$per_target" -timeout=30 -rss_limit_mb=4096 \
    -max_len=8192 -print_final_stats=1 "corpus/$target" $seeds >"${target}.log" 2>&1); then
    echo "fuzz: $target FAILED; see $out/${target}.log and the crash-* or timeout-* file"
    tail -n 40 "$out/${target}.log"
    status=1
  else
    grep -E "^(stat::number_of_executed_units|#[0-9]+ +DONE)" "$out/${target}.log" || true
  fi
done
[ "$status" -eq 0 ] && echo "fuzz: clean"
exit "$status"
