#!/usr/bin/env bash
# Media probe benchmark: makes 100 small files of mixed formats, probes them all with the job
# list's probe in one process, then runs the ffprobe program once per file, and prints both
# times and their ratio (ours / ffprobe's; below 1 means the probe is faster).
#
# Usage: tools/bench_probe.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

for program in ffmpeg ffprobe; do
  command -v "$program" >/dev/null || { echo "bench_probe: the $program program is needed" >&2; exit 1; }
done
[[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target bench_probe >/dev/null
bench="$build/tools/bench_probe"

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-probe-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ten container and codec mixes, ten files of each, one to three seconds long.
recipes=(
  "mp4|-c:v libx264 -preset ultrafast -c:a aac"
  "avi|-c:v mpeg4 -c:a libmp3lame"
  "mpg|-c:v mpeg1video -c:a mp2"
  "ts|-c:v mpeg2video -c:a mp2"
  "mov|-c:v mjpeg -c:a pcm_s16be"
  "wmv|-c:v wmv2 -c:a wmav2"
  "mkv|-c:v mpeg4 -c:a ac3"
  "3gp|-c:v mpeg4 -c:a aac -ar 16000 -ac 1"
  "mp3|-vn -c:a libmp3lame"
  "wav|-vn -c:a pcm_s16le"
)
jobs_file="$work/jobs"
: >"$jobs_file"
for recipe in "${recipes[@]}"; do
  extension=${recipe%%|*}
  options=${recipe#*|}
  for n in $(seq 0 9); do
    seconds=$((1 + n % 3))
    echo "-f lavfi -i testsrc=size=176x144:rate=25:duration=$seconds -f lavfi -i sine=frequency=$((300 + n * 50)):sample_rate=44100:duration=$seconds -ac 2 $options $work/file$n.$extension" >>"$jobs_file"
  done
done
echo "Making 100 files in $work ..."
xargs -P "$(nproc)" -L 1 ffmpeg -nostdin -v error -y <"$jobs_file"

mapfile -t files < <(find "$work" -type f -name 'file*' | sort)
(( ${#files[@]} == 100 )) || { echo "bench_probe: made ${#files[@]} files, not 100" >&2; exit 1; }
cat "${files[@]}" >/dev/null  # both sides read from the page cache

now() { date +%s.%N; }

read -r probed opened ours < <("$bench" "${files[@]}")

start=$(now)
for file in "${files[@]}"; do
  ffprobe -v quiet -show_format -show_streams "$file" >/dev/null
done
theirs=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.6f", b - a }')

awk -v n="$probed" -v ok="$opened" -v ours="$ours" -v theirs="$theirs" 'BEGIN {
  printf "files:            %d (%d opened by the probe)\n", n, ok
  printf "GetAVFileInfo:    %.3f s in one process (%.2f ms per file)\n", ours, ours * 1000 / n
  printf "ffprobe:          %.3f s, one run per file (%.2f ms per file)\n", theirs, theirs * 1000 / n
  printf "ratio:            %.3f (ours / ffprobe)\n", ours / theirs
}'
