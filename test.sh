#!/usr/bin/env bash
# Sets everything up, builds and runs every test. TALVO_SANITIZE=1 runs them under
# AddressSanitizer and UndefinedBehaviorSanitizer in a build of its own.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
TALVO_WITH_PACKAGING=1 talvo_setup

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
if [ "${TALVO_SANITIZE:-0}" = 1 ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cd "$TALVO_BUILD_DIR"
ctest --output-on-failure --timeout 600
