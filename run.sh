#!/usr/bin/env bash
# Installs what is missing, builds Leafcast in Release and runs it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEAFCAST_BENCH=OFF >/dev/null
cmake --build build/release --target leafcast -j "$(nproc)"
exec build/release/src/cli/leafcast "$@"
