#!/usr/bin/env bash
# Builds the engine and runs the main job: a design of the bundled example model.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DWALL_BUILD_TESTS=OFF -DWALL_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
./build-release/minimal_host
