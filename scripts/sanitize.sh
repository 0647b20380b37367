#!/usr/bin/env bash
# Sanitizer and fuzzing runs (called by test.sh after the main suite; runs on its own too).
#
#   build-sanitize/  clang, AddressSanitizer + UndefinedBehaviorSanitizer + fuzzer coverage:
#                    vek_tests (the whole unit suite, once) and the libFuzzer targets of tests/fuzz,
#                    each run for VEK_FUZZ_SECONDS (default 20) on its seed corpus.
#   build-tsan/      clang, ThreadSanitizer: vek_thread_tests (queue, parameter, delay and the
#                    in-process stress tests), once.
#
# Only the targets named here are built in those trees: no plug-ins, host programs or bench.
# Must run where a display is available (the unit suite has editor tests): test.sh runs it
# under the same Xvfb session as the main suite. VEK_SANITIZE_ONLY=asan|tsan|fuzz picks one part.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${VEK_FUZZ_SECONDS:-20}
only=${VEK_SANITIZE_ONLY:-}

# Debug, as the main test build: JUCE's assertions and leak detector on. (JUCE's recommended
# flags add -O0 after ours for Debug, which also keeps these builds short.) Line tables are all
# the sanitizer reports need.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
        "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only"
        -DVEK_BUILD_TESTS=ON -DVEK_BUILD_BENCH=OFF)

suppressions="$root/scripts/sanitizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"

step() { echo; echo "=== $* ($(date +%T))"; }

if [ -z "$only" ] || [ "$only" = asan ] || [ "$only" = fuzz ]; then
    step "configure build-sanitize (ASan + UBSan + fuzzer coverage)"
    cmake -S . -B build-sanitize "${common[@]}" -DVEK_SANITIZE=address,undefined -DVEK_BUILD_FUZZ=ON >/dev/null
    targets=()
    [ "$only" != fuzz ] && targets+=(vek_tests)
    [ "$only" != asan ] && targets+=(vek_fuzz_all)
    step "build ${targets[*]}"
    cmake --build build-sanitize --parallel "$jobs" --target "${targets[@]}"
fi

if [ -z "$only" ] || [ "$only" = asan ]; then
    step "vek_tests under ASan + UBSan"
    # The front-panel screenshot's pixel probes read desktop-wide state that earlier editor
    # tests in the same process leave behind; CTest runs it in a process of its own.
    (cd build-sanitize/tests && ./vek_tests --gtest_brief=1 \
        --gtest_filter=-EditorTest.FrontPanelOpensWithAllPanelsAndLooksRight)
fi

if [ -z "$only" ] || [ "$only" = fuzz ]; then
    # The list has no line end, so read reports end of file; the names are read all the same.
    read -r -a fuzz_targets < <(tr ';' ' ' < build-sanitize/tests/fuzz/targets.txt) || true
    scratch=$(mktemp -d)
    for name in "${fuzz_targets[@]}"; do
        step "fuzz $name for ${fuzz_seconds}s"
        mkdir -p "$scratch/$name" build-sanitize/fuzz-artifacts
        # New inputs go to the scratch folder; the seed corpus in the tree stays as it is.
        set +e
        build-sanitize/tests/fuzz/vek_fuzz_$name \
            -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
            -artifact_prefix="build-sanitize/fuzz-artifacts/$name-" \
            "$scratch/$name" "tests/fuzz/corpus/$name" > "$scratch/$name.log" 2>&1
        status=$?
        set -e
        grep -v "^#[0-9]" "$scratch/$name.log" | tail -n 25 || true
        if [ "$status" -ne 0 ]; then
            echo "fuzz target $name failed (status $status); inputs in build-sanitize/fuzz-artifacts"
            exit "$status"
        fi
    done
    rm -rf "$scratch"
fi

if [ -z "$only" ] || [ "$only" = tsan ]; then
    step "configure build-tsan (ThreadSanitizer)"
    cmake -S . -B build-tsan "${common[@]}" -DVEK_SANITIZE=thread >/dev/null
    step "build vek_thread_tests"
    cmake --build build-tsan --parallel "$jobs" --target vek_thread_tests
    step "vek_thread_tests under TSan"
    (cd build-tsan/tests && ./vek_thread_tests --gtest_brief=1)
fi
step "sanitizer runs passed"
