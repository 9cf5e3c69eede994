# Timing helpers for the benchmark scripts, sourced by them. They need $work (a scratch folder),
# $runs (how many runs a median takes) and $bench_name (for messages); $cpu_log, when set, names
# a file that collects the processor seconds of each run.

# Seconds of one run of a command, as a decimal number; the processor seconds it used (user and
# system, children included) go to $cpu_log when that is set.
seconds() {
  local start end before
  start=$(date +%s.%N)
  cpu_now; before=$cpu_value
  "$@" >/dev/null 2>&1 || { echo "$bench_name: failed: $*" >&2; exit 1; }
  cpu_now
  end=$(date +%s.%N)
  [[ -z "${cpu_log:-}" ]] || awk -v a="$before" -v b="$cpu_value" 'BEGIN { printf "%.3f\n", b - a }' >>"$cpu_log"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

# Sets cpu_value to the processor seconds used so far by this shell's finished children (the
# shell's own "times", read without starting a subshell that would have children of its own).
cpu_now() {
  times >"$work/times"
  cpu_value=$(awk 'END { s = 0
    for (i = 1; i <= NF; i++) { split($i, p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] }
    printf "%.3f", s }' "$work/times")
}

median() {
  sort -g | awk '{ values[NR] = $1 } END { if (NR % 2) print values[(NR + 1) / 2]; else print (values[NR / 2] + values[NR / 2 + 1]) / 2 }'
}

time_median() {
  local i
  for i in $(seq 1 "$runs"); do seconds "$@"; done | median
}

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
