#!/usr/bin/env bash
# Starts the main program from the build's output folder, or lists what was built.
# The networked I/O daemon runs beside it while it runs.
set -euo pipefail
out=$1
daemon_pid=
if [ -x "$out/nwSDKDaemon" ]; then
  log=$(mktemp)
  "$out/nwSDKDaemon" >"$log" 2>&1 &
  daemon_pid=$!
  trap 'kill "$daemon_pid" 2>/dev/null; wait "$daemon_pid" 2>/dev/null; rm -f "$log"' EXIT
  for _ in $(seq 50); do
    grep -q '^nwSDKDaemon ready' "$log" && break
    kill -0 "$daemon_pid" 2>/dev/null || { cat "$log" >&2; daemon_pid=; break; }
    sleep 0.1
  done
fi
if [ -x "$out/Axiorav3" ]; then
  "$out/Axiorav3"
  exit $?
fi
echo "Axiorav3 is not built yet. Built deliverables in $out:"
ls -1 "$out" | grep -E '^(lib.*\.so|[A-Za-z_]+)$' || true
