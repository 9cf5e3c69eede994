#!/usr/bin/env bash
# Converter benchmark: times vemto against the ffmpeg program doing the same work with
# equivalent options on a generated 1080p H.264 + AAC clip, and prints the median of several
# runs and their ratio (vemto / ffmpeg; below 1 means vemto is faster). For each job it also
# prints the pipeline's limit, the longer of decoding alone and encoding alone, and how close
# vemto comes to it, and the processor time (user + system, median) of both programs and its ratio.
#
# Usage: tools/bench_vemto.sh [build folder] [runs]   (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}

command -v ffmpeg >/dev/null || { echo "bench_vemto: the ffmpeg program is needed" >&2; exit 1; }
[[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vemto >/dev/null
vemto="$build/Quillmark.app/Contents/MacOS/vemto"

work=${QM_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-vemto-XXXXXX")}
mkdir -p "$work"
[[ -n "${QM_BENCH_DIR:-}" ]] || trap 'rm -rf "$work"' EXIT
source="$work/source-1080p.mp4"
if [[ ! -f "$source" ]]; then
  echo "Making a 20 s 1080p H.264 + AAC clip..."
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25,noise=alls=3:allf=t" \
    -f lavfi -i "sine=frequency=300:sample_rate=48000" -af "aformat=channel_layouts=stereo" \
    -t 20 -c:v libx264 -preset veryfast -crf 23 -g 50 -c:a aac -b:a 192k "$source"
fi

bench_name=bench_vemto
# shellcheck source=tools/bench_timing.sh
source tools/bench_timing.sh

# Raw inputs for "encoding alone": the source decoded and scaled once, ahead of the timing.
raw_video() {  # size -> path
  local path="$work/raw-$1.yuv"
  [[ -f "$path" ]] || ff -i "$source" -an -s "$1" -pix_fmt yuv420p -f rawvideo "$path"
  echo "$path"
}
raw_audio="$work/raw-audio.pcm"
[[ -f "$raw_audio" ]] || ff -i "$source" -vn -f s16le -ac 2 -ar 48000 "$raw_audio"

printf '%-34s %9s %9s %7s %9s %9s %9s %9s %7s\n' "job" "vemto s" "ffmpeg s" "ratio" "limit s" "vemto/limit" \
  "vemto cpu" "ffmpeg cpu" "ratio"
job() {
  local name=$1 size=$2 vemto_options=$3 ffmpeg_options=$4 encode_options=$5 extension=$6
  local out_v="$work/out-vemto.$extension" out_f="$work/out-ffmpeg.$extension" out_e="$work/out-encode.$extension"
  # shellcheck disable=SC2086
  local t_vemto t_ffmpeg t_decode t_encode
  local c_vemto c_ffmpeg
  cpu_log="$work/cpu-vemto"; : >"$cpu_log"
  t_vemto=$(time_median "$vemto" -y $vemto_options -t 0 -i "$source" "$out_v")
  c_vemto=$(median <"$cpu_log")
  cpu_log="$work/cpu-ffmpeg"; : >"$cpu_log"
  t_ffmpeg=$(time_median ff -i "$source" $ffmpeg_options "$out_f")
  c_ffmpeg=$(median <"$cpu_log")
  cpu_log=
  if [[ "$size" == "audio" ]]; then
    t_decode=$(time_median ff -i "$source" -vn -f null -)
    t_encode=$(time_median ff -f s16le -ar 48000 -ac 2 -i "$raw_audio" $encode_options "$out_e")
  else
    local raw
    raw=$(raw_video "$size")
    t_decode=$(time_median ff -i "$source" -f null -)
    t_encode=$(time_median ff -f rawvideo -pix_fmt yuv420p -s "$size" -r 25 -i "$raw" \
      -f s16le -ar 48000 -ac 2 -i "$raw_audio" $encode_options "$out_e")
  fi
  awk -v name="$name" -v v="$t_vemto" -v f="$t_ffmpeg" -v d="$t_decode" -v e="$t_encode" -v cv="$c_vemto" \
    -v cf="$c_ffmpeg" 'BEGIN {
    limit = d > e ? d : e
    printf "%-34s %9.2f %9.2f %7.3f %9.2f %9.3f %9.2f %9.2f %7.3f\n", name, v, f, v / f, limit, v / limit, cv, cf, cv / cf }'
}

job "MPEG-4 640x480 768k + AAC 128k" 640x480 \
  "-vcodec mpeg4 -s 640x480 -b 768 -acodec aac -ab 128" \
  "-c:v mpeg4 -s 640x480 -b:v 768k -c:a aac -b:a 128k" \
  "-c:v mpeg4 -b:v 768k -c:a aac -b:a 128k" mp4
job "H.264 veryfast 1280x720 + AAC" 1280x720 \
  "-vcodec libx264 -preset veryfast -s 1280x720 -acodec aac -ab 128" \
  "-c:v libx264 -preset veryfast -s 1280x720 -c:a aac -b:a 128k" \
  "-c:v libx264 -preset veryfast -c:a aac -b:a 128k" mp4
job "MP3 audio only 192k" audio \
  "-vn -acodec libmp3lame -ab 192" \
  "-vn -c:a libmp3lame -b:a 192k" \
  "-c:a libmp3lame -b:a 192k" mp3
