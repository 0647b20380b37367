#!/usr/bin/env bash
# What an open, idle editor costs: the CPU of a host process (bench/idle_editor) with the
# editor open minus with it closed, each the median of several pidstat samples, taken
# interleaved so that load from elsewhere falls on both alike. Needs an X display with a
# window manager (e.g. under xvfb-run with openbox) and pidstat (Debian's sysstat).
#   bench/idle_editor_cpu.sh <build dir> [runs=5] [seconds=10] [settle seconds=8]
# The settling time before each sample covers the editor's construction and first paint, which
# take seconds in a sanitizer build on a loaded machine.
set -euo pipefail

build_dir=${1:?build dir}
runs=${2:-5}
seconds=${3:-10}
settle=${4:-8}
program="$build_dir/bench/vek_idle_editor"
[ -x "$program" ] || { echo "no $program (configure with -DVEK_BUILD_BENCH=ON)" >&2; exit 1; }
command -v pidstat >/dev/null || { echo "pidstat missing (apt-get install sysstat)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# One sample: starts the host, lets it settle, returns its average %CPU over the period.
sample() {
    HOME="$home" "$program" "$1" >/dev/null 2>&1 &
    local pid=$!
    sleep "$settle"
    local cpu
    cpu=$(LC_ALL=C pidstat -u -p "$pid" "$seconds" 1 | awk '/^Average:/ && $0 !~ /%CPU/ { print $(NF-2) }')
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "${cpu:-nan}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

open_samples=() closed_samples=()
for ((i = 1; i <= runs; ++i)); do
    closed_samples+=("$(sample closed)")
    open_samples+=("$(sample open)")
    echo "run $i: closed ${closed_samples[-1]} %, open ${open_samples[-1]} %"
done

closed=$(printf '%s\n' "${closed_samples[@]}" | median)
open=$(printf '%s\n' "${open_samples[@]}" | median)
echo "median: closed $closed %, open $open %, editor $(awk -v o="$open" -v c="$closed" 'BEGIN { printf "%.2f", o - c }') % of a core"
