#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo data folder when there is none and runs the
# messenger server in the foreground, with the browser client on WEB_PORT (default 8080; 0:
# none), whose address it prints. Extra arguments go to the server.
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
WEB_PORT="${WEB_PORT:-8080}"
web=()
if [[ "$WEB_PORT" != 0 ]]; then
  web=(--web-port "$WEB_PORT")
  echo "Browser client: http://127.0.0.1:$WEB_PORT/ (demo accounts: see README.md)"
fi
exec "$BIN/OrvaneServer" --headless "${web[@]}" "$@"
