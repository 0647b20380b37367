#!/usr/bin/env bash
# Builds every test program once, with clang under AddressSanitizer + UndefinedBehaviorSanitizer
# (the plug-ins that the host tests load included, and the libFuzzer targets), then under a
# virtual display:
#   1. the whole suite with CTest;
#   2. every fuzz target for a short time, and the threading tests under ThreadSanitizer in a
#      small tree of their own (scripts/sanitize.sh; VEK_SKIP_SANITIZE=1 leaves this out).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build_dir=build-tests
# A tree configured by another compiler (an older layout of this script) starts afresh.
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*clang++" "$build_dir/CMakeCache.txt"; then
    rm -rf "$build_dir"
fi
# Debug, so JUCE's assertions and leak detector are on; line tables are all the sanitizer
# reports need.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
      -DVEK_SANITIZE=address,undefined -DVEK_BUILD_FUZZ=ON \
      -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=ON
cmake --build "$build_dir" --parallel "$(nproc)"

# Settings and presets of every test land in a throw-away HOME.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
source scripts/sanitizer/env.sh

# At most 16 tests at once: a test process under AddressSanitizer takes up to about 600 MB.
test_jobs=$(nproc)
[ "$test_jobs" -gt 16 ] && test_jobs=16
export test_jobs

# JUCE windows need a window manager on Xvfb (a bare server fails with X BadAtom). Openbox runs
# its start-up command once it manages the screen: the tests start then, however long a busy
# machine takes to get there.
export build_dir
xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
    ready=$(mktemp -u)
    openbox --startup "touch $ready" >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1200); do
        [ -e "$ready" ] && break
        kill -0 $wm 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -e "$ready" ]; then
        echo "openbox did not come up on the virtual display"
        kill $wm 2>/dev/null || true
        exit 1
    fi
    rm -f "$ready"
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$test_jobs" --timeout 900
    status=$?
    if [ $status -eq 0 ] && [ -z "${VEK_SKIP_SANITIZE:-}" ]; then
        scripts/sanitize.sh
        status=$?
    fi
    kill $wm 2>/dev/null || true
    exit $status'
