# Sanitizer run-time options of the test runs (sourced by test.sh and scripts/sanitize.sh).
suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# intercept_tls_get_addr=0: this compiler's runtime guesses where a dlopen'ed library's thread-local
# block starts from the bytes in front of it whenever the block's address lies 16 bytes into a
# page, so now and then it records a made-up range, and the leak check at exit then crashes on it
# ("Tracer caught signal 11") after the test has passed. The plug-ins keep only flags there, no
# pointers, so leaving those blocks unscanned changes nothing the leak check finds.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"
unset suppressions
