#!/usr/bin/env bash
# Builds every test program and runs the whole suite with CTest under a virtual display, then
# the unit suite under AddressSanitizer + UndefinedBehaviorSanitizer (scripts/sanitize.sh;
# VEK_SKIP_SANITIZE=1 leaves it out). The fuzz targets and the ThreadSanitizer run are separate
# for now: VEK_SANITIZE_ONLY=fuzz or VEK_SANITIZE_ONLY=tsan scripts/sanitize.sh.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build_dir=build-tests
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=ON
cmake --build "$build_dir" --parallel "$(nproc)"

# Settings and presets of every test land in a throw-away HOME.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT

# JUCE windows need a window manager on Xvfb (a bare server fails with X BadAtom).
xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    ctest --test-dir "'"$build_dir"'" --output-on-failure --parallel "$(nproc)" --timeout 900
    status=$?
    if [ $status -eq 0 ] && [ -z "${VEK_SKIP_SANITIZE:-}" ]; then
        VEK_SANITIZE_ONLY=asan scripts/sanitize.sh
        status=$?
    fi
    kill $wm 2>/dev/null || true
    exit $status'
