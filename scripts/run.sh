#!/usr/bin/env bash
# Starts the main program from the build's output folder, or lists what was built.
set -euo pipefail
out=$1
if [ -x "$out/Axiorav3" ]; then
  exec "$out/Axiorav3"
fi
echo "Axiorav3 is not built yet. Built deliverables in $out:"
ls -1 "$out" | grep -E '^(lib.*\.so|[A-Za-z_]+)$' || true
