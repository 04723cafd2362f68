#!/usr/bin/env bash
# Builds into build/ and runs the whole test suite. Arguments go to the
# configure step; options set before (tools/setup.sh's, say) stay in the
# build's cache.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
