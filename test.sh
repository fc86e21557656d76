#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$(nproc)"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
# Every test binary with threads runs again, whole, under ThreadSanitizer.
# Reports from inside the JavaScript engine library, which is not
# instrumented, are suppressed by tools/tsan.supp. The gui and service
# binaries drive the browser engine, whose threads TSan cannot follow.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEAFCAST_TSAN=ON \
  -DLEAFCAST_BENCH=OFF >/dev/null
threaded=(text net runtime library shell)
cmake --build build/tsan -j "$(nproc)" --target "${threaded[@]/%/_tests}"
for name in "${threaded[@]}"; do
  TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
    "build/tsan/tests/$name/${name}_tests" --gtest_brief=1
done
