#!/usr/bin/env bash
# Sets up, builds and runs every test suite: native (ctest, including the host-load
# and window tests under Xvfb) and the page's own suites.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600 || status=1

if [ -f ui/package.json ]; then
    (cd ui && npm test) || status=1
fi

exit $status
