#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo data folder when there is none and runs the
# messenger server in the foreground. Extra arguments go to the server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target programs

BIN="$PWD/build/release/bin"
export ORVANE_HOME="${ORVANE_HOME:-$PWD/demo}"
mkdir -p "$ORVANE_HOME"
if [[ -x "$BIN/Dbmend" && ! -f "$ORVANE_HOME/OrvaneDB.db" ]]; then
  "$BIN/Dbmend" --create --demo
fi
exec "$BIN/OrvaneServer" --headless "$@"
