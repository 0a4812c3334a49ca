#!/usr/bin/env bash
# Starts the main program from the build's output folder, or lists what was built.
# The networked I/O daemon runs beside it while it runs.
set -euo pipefail
out=$1
daemon_pid=
if [ -x "$out/nwSDKDaemon" ]; then
  # Its output goes to the log folder of the data folder.
  data=${AXIORA_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/axiorav3}
  mkdir -p "$data/log"
  log="$data/log/nwSDKDaemon${AXIORA_NWSDK_IPC_SUFFIX:-}.log"
  from=$(( $(stat -c %s "$log" 2>/dev/null || echo 0) + 1 ))
  "$out/nwSDKDaemon" >>"$log" 2>&1 &
  daemon_pid=$!
  trap '[ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null; wait 2>/dev/null' EXIT
  trap 'exit 130' INT TERM
  for _ in $(seq 50); do
    grep -q '^nwSDKDaemon ready' < <(tail -c +"$from" "$log") && break
    if ! kill -0 "$daemon_pid" 2>/dev/null; then
      # One of the same suffix already serves: the program uses that one.
      grep -q 'already runs' < <(tail -c +"$from" "$log") || tail -c +"$from" "$log" >&2
      daemon_pid=
      break
    fi
    sleep 0.1
  done
fi
if [ -x "$out/Axiorav3" ]; then
  status=0
  "$out/Axiorav3" || status=$?
  exit $status
fi
echo "Axiorav3 is not built yet. Built deliverables in $out:"
ls -1 "$out" | grep -E '^(lib.*\.so|[A-Za-z_]+)$' || true
