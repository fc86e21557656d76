#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$(nproc)"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
# Script threads and the script manager again under ThreadSanitizer. Reports
# from inside the JavaScript engine library, which is not instrumented, are
# suppressed by tools/tsan.supp.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEAFCAST_TSAN=ON \
  -DLEAFCAST_BENCH=OFF >/dev/null
cmake --build build/tsan --target runtime_tests -j "$(nproc)"
TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  build/tsan/tests/runtime/runtime_tests \
  --gtest_filter='DoScript*:OutputBuiltins*:Protected*:ScriptManage*:QueuedMainThread*:MainThread*:HttpBuiltinsThreadTest.Stop*'
