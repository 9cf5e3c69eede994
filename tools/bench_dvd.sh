#!/usr/bin/env bash
# DVD benchmark: converts a DVD title through the DVD title reader (vemto -ifo, as the
# application does) and, side by side, the ffmpeg program converting the same title's VOB files
# joined end to end to the same target; prints the median of several runs and their ratio
# (vemto / ffmpeg; below 1 means vemto is faster), and the processor time of both.
#
# The title is authored here: 60 s of a moving, noisy PAL picture with AC-3 sound, made with the
# ffmpeg program and dvdauthor.
#
# Usage: tools/bench_dvd.sh [build folder] [runs]   (defaults: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}

for program in ffmpeg dvdauthor; do
  command -v "$program" >/dev/null || { echo "bench_dvd: $program is needed" >&2; exit 1; }
done
[[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vemto kestrel >/dev/null
vemto="$build/Quillmark.app/Contents/MacOS/vemto"

work=${QM_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-dvd-XXXXXX")}
mkdir -p "$work"
[[ -n "${QM_BENCH_DIR:-}" ]] || trap 'rm -rf "$work"' EXIT
title="$work/dvd/VIDEO_TS"
if [[ ! -f "$title/VTS_01_0.IFO" ]]; then
  echo "Authoring a 60 s PAL title..."
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=720x576:rate=25,noise=alls=6:allf=t" \
    -f lavfi -i "sine=frequency=300:sample_rate=48000" -af "aformat=channel_layouts=stereo" \
    -t 60 -target pal-dvd -c:a ac3 -b:a 192k "$work/title.mpg" </dev/null
  printf '<dvdauthor><vmgm/><titleset><titles><pgc><vob file="%s"/></pgc></titles></titleset></dvdauthor>\n' \
    "$work/title.mpg" >"$work/title.xml"
  VIDEO_FORMAT=PAL dvdauthor -o "$work/dvd" -x "$work/title.xml" >/dev/null 2>&1
fi
vobs=$(ls "$title"/VTS_01_[1-9].VOB | paste -sd'|')

bench_name=bench_dvd
# shellcheck source=tools/bench_timing.sh
source tools/bench_timing.sh

printf '%-34s %9s %9s %7s %9s %9s %7s\n' "job" "vemto s" "ffmpeg s" "ratio" "vemto cpu" "ffmpeg cpu" "ratio"
job() {
  local name=$1 vemto_options=$2 ffmpeg_options=$3 extension=$4
  local t_vemto t_ffmpeg c_vemto c_ffmpeg
  cpu_log="$work/cpu-vemto"; : >"$cpu_log"
  # shellcheck disable=SC2086
  t_vemto=$(time_median "$vemto" -y -ifo $vemto_options -i "$title/VTS_01_0.IFO" "$work/out-vemto.$extension")
  c_vemto=$(median <"$cpu_log")
  cpu_log="$work/cpu-ffmpeg"; : >"$cpu_log"
  # shellcheck disable=SC2086
  t_ffmpeg=$(time_median ff -i "concat:$vobs" $ffmpeg_options "$work/out-ffmpeg.$extension")
  c_ffmpeg=$(median <"$cpu_log")
  awk -v name="$name" -v v="$t_vemto" -v f="$t_ffmpeg" -v cv="$c_vemto" -v cf="$c_ffmpeg" 'BEGIN {
    printf "%-34s %9.2f %9.2f %7.3f %9.2f %9.2f %7.3f\n", name, v, f, v / f, cv, cf, cv / cf }'
}

job "iPod H.264 320x240 + AAC" \
  "-vcodec libx264 -preset veryfast -s 320x240 -acodec aac -ab 128" \
  "-c:v libx264 -preset veryfast -s 320x240 -c:a aac -b:a 128k" mp4
job "MPEG-4 720x576 + MP3" \
  "-vcodec mpeg4 -b 1500 -acodec libmp3lame -ab 192" \
  "-c:v mpeg4 -b:v 1500k -c:a libmp3lame -b:a 192k" avi
job "Sound only, MP3 192k" \
  "-vn -acodec libmp3lame -ab 192" \
  "-vn -c:a libmp3lame -b:a 192k" mp3
