#!/usr/bin/env bash
# Builds the release configuration and solves the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release >/dev/null
build/src/driver/ostrel examples/colouring.dl
