#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, ASan and UBSan) and runs each for
# SECONDS (default 20), two at a time, from the seed corpus in fuzz/corpus. New inputs go to a
# temporary folder; the tree is not changed. Fails on any crash, leak or sanitizer report; the
# input that caused it is kept in build/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 MessengerPacket
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(MessengerPacket WebHeader FieldTokenizer AlarmRequest SmtpReply HostingPacket WebSocketFrame
    WebRequest LinkPacket InstallTrailer)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target "${targets[@]/%/_fuzz}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="build/fuzz/findings"
mkdir -p "$findings"

run() {
  local target="$1"
  mkdir -p "$work/$target"
  if build/fuzz/bin/"${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/${target}-" "$work/$target" "fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1; then
    echo "fuzz $target: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$') runs in ${seconds}s)"
  else
    echo "fuzz $target: FAILED"
    tail -n 60 "$work/$target.log"
    return 1
  fi
}

status=0
pids=()
for target in "${targets[@]}"; do
  run "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
