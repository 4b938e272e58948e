#!/usr/bin/env bash
# Sets everything up, starts the substitute service on 127.0.0.1:8080 and the client against it.
# Closing the client stops the service.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
talvo_setup

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: TALVO needs a graphical session. On a machine without one, run it under Xvfb:" >&2
    echo "  xvfb-run -a -s '-screen 0 1600x1000x24' ./run.sh" >&2
    exit 1
fi

"$TALVO_BUILD_DIR/devservice/talvo-devservice" --port 8080 &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null || true' EXIT
sleep 0.5
if ! kill -0 "$service" 2>/dev/null; then
    echo "The substitute service did not start (is port 8080 in use?)." >&2
    exit 1
fi
# TALVO_DEV_EMAIL=trader@talvo.dev ./run.sh skips the e-mail sign-in (development builds only).
"$TALVO_BUILD_DIR/src/talvo" "$@"
