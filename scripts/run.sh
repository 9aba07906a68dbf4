#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
program=build/PointrySync/PointrySync
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Everything is built, but the program itself (the main window) is not yet built."
