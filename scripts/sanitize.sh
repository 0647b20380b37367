#!/usr/bin/env bash
# The fuzzing and ThreadSanitizer parts of the test run (test.sh calls this after CTest; it also
# runs on its own, after test.sh has built build-tests/):
#
#   fuzz  every libFuzzer target of build-tests/ (ASan + UBSan, see test.sh) for VEK_FUZZ_SECONDS
#         (default 20) on its seed corpus in tests/fuzz/corpus/<name>;
#   tsan  build-tsan/: clang with ThreadSanitizer, only vek_thread_tests (queue, parameter,
#         system-exclusive, settings-block and delay tests and the in-process stress tests),
#         run once.
#
# VEK_SANITIZE_ONLY=fuzz|tsan picks one part. Must run where a display is available (JUCE's GUI
# set-up in the test programs); test.sh runs it under the same Xvfb session as CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${VEK_FUZZ_SECONDS:-20}
only=${VEK_SANITIZE_ONLY:-}
fuzz_tree=build-tests

source scripts/sanitizer/env.sh

step() { echo; echo "=== $* ($(date +%T))"; }

if [ -z "$only" ] || [ "$only" = fuzz ]; then
    step "build the fuzz targets"
    cmake --build "$fuzz_tree" --parallel "$jobs" --target vek_fuzz_all
    # The list has no line end, so read reports end of file; the names are read all the same.
    read -r -a fuzz_targets < <(tr ';' ' ' < "$fuzz_tree/tests/fuzz/targets.txt") || true
    scratch=$(mktemp -d)
    artifacts="$fuzz_tree/fuzz-artifacts"
    mkdir -p "$artifacts"
    for name in "${fuzz_targets[@]}"; do
        step "fuzz $name for ${fuzz_seconds}s"
        mkdir -p "$scratch/$name"
        # New inputs go to the scratch folder; the seed corpus in the tree stays as it is.
        set +e
        "$fuzz_tree/tests/fuzz/vek_fuzz_$name" \
            -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" \
            "$scratch/$name" "tests/fuzz/corpus/$name" > "$scratch/$name.log" 2>&1
        status=$?
        set -e
        grep -v "^#[0-9]" "$scratch/$name.log" | grep -v "^JUCE Assertion\|Leaked objects" | tail -n 12 || true
        if [ "$status" -ne 0 ]; then
            echo "fuzz target $name failed (status $status); the input is in $artifacts"
            exit "$status"
        fi
    done
    rm -rf "$scratch"
fi

# Debug, as the test build: JUCE's assertions on. Line tables are all the reports need.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
        "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only"
        -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=OFF)

if [ -z "$only" ] || [ "$only" = tsan ]; then
    step "configure build-tsan (ThreadSanitizer)"
    cmake -S . -B build-tsan "${common[@]}" -DVEK_SANITIZE=thread >/dev/null
    step "build vek_thread_tests"
    cmake --build build-tsan --parallel "$jobs" --target vek_thread_tests
    step "vek_thread_tests under TSan"
    (cd build-tsan/tests && ./vek_thread_tests --gtest_brief=1)
fi
step "sanitizer runs passed"
