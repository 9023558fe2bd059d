#!/usr/bin/env bash
# Configures and builds the Release tree in build/ (both editions, every format, the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$jobs"
