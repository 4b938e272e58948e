#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (ASan and UBSan on) and runs it.
#   scripts/fuzz.sh TARGET SECONDS     e.g. scripts/fuzz.sh candles 600
#   scripts/fuzz.sh --list             the targets
# The run starts from the checked-in corpus (fuzz/corpus/TARGET, never written to) and keeps what
# it learns in build-fuzz/corpus/TARGET. An input that breaks the target is written to
# build-fuzz/crashes/TARGET/; copy it into fuzz/corpus/TARGET/ once it is fixed, so the ordinary
# test suite replays it from then on. Extra arguments go to libFuzzer (-jobs=2, -only_ascii=1, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

targets() { sed -n 's/^talvo_add_fuzz_target(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt; }

if [ "${1:-}" = --list ]; then
    targets
    exit 0
fi
if [ $# -lt 2 ] || ! targets | grep -qx "$1" || ! [[ "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options]; targets:" >&2
    targets | sed 's/^/  /' >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

source scripts/setup.sh
talvo_install_packages
command -v clang++ >/dev/null || { echo "scripts/fuzz.sh needs clang (Debian: clang)" >&2; exit 1; }

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DTALVO_FUZZ=ON -DTALVO_BUILD_TESTS=OFF \
    -DTALVO_PRECOMPILED_HEADERS=OFF -DTALVO_ALLOWED_ORIGINS= >/dev/null
cmake --build "$build" --target "fuzz_$target"

corpus="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$corpus" "$crashes"
dictionary=()
[ -f "fuzz/dictionaries/$target.dict" ] && dictionary=("-dict=fuzz/dictionaries/$target.dict")
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# The learnt corpus comes first: libFuzzer adds what it finds there, never to the checked-in one.
"$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=16384 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 "${dictionary[@]}" "$@"
