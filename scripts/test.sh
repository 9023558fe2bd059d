#!/usr/bin/env bash
# Sets up, builds and runs every test suite: native (ctest, including the host-load
# and window tests under Xvfb) and the page's own suites.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

status=0
# Window and host tests share the machine with every other suite, so a slow moment can
# fail one; what failed runs once more on its own and a second failure is a failure.
# The first failures stay in the log above.
if ! ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600; then
    echo "== running the failed native tests once more"
    ctest --test-dir build --rerun-failed --output-on-failure --timeout 900 || status=1
fi

if [ -f ui/package.json ]; then
    if ! (cd ui && npm test); then
        echo "== running the page suites once more"
        (cd ui && npm test) || status=1
    fi
fi

exit $status
