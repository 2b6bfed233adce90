#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs the whole test suite, then
# runs every fuzz target for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j "$(( $(nproc) * 2 ))" "$@"
scripts/fuzz.sh 20
