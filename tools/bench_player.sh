#!/usr/bin/env bash
# Player benchmark: plays generated clips through the player engine with SDL's dummy sound device
# and prints, for each, the difference between the time of the picture shown and the sound clock
# at each refresh (95th percentile and worst, after the first second), the processor share used
# while playing, and for the seek rows the time from the seek to the new picture on screen.
# The ffmpeg program's ffplay is not used: the figures are the engine's own, against the goals
# (sync p95 <= 40 ms, worst <= 100 ms; seek <= 300 ms on 1080p with 2 s between key frames;
# under half a core for 720p).
#
# Usage: tools/bench_player.sh [build folder] [seconds per clip]   (defaults: build, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}

command -v ffmpeg >/dev/null || { echo "bench_player: the ffmpeg program is needed" >&2; exit 1; }
[[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target bench_player >/dev/null
bench="$build/tools/bench_player"

work=${QM_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-player-XXXXXX")}
mkdir -p "$work"
[[ -n "${QM_BENCH_DIR:-}" ]] || trap 'rm -rf "$work"' EXIT

# clip <name> <size> <rate> <picture|sound|both>: 30 s with a white frame and a tone onset every
# second; key frames every 2 s.
clip() {
  local name=$1 size=$2 rate=$3 kind=$4 path="$work/$1"
  [[ -f $path ]] && return
  local video=(-f lavfi -i "testsrc2=size=$size:rate=$rate:duration=30,drawbox=color=white:t=fill:enable='lt(mod(t,1),1/$rate)'")
  local audio=(-f lavfi -i "aevalsrc='if(lt(mod(t,1),0.1),0.5*sin(2*PI*1000*t),0)':s=48000:d=30")
  case $kind in
    picture) ffmpeg -hide_banner -loglevel error -nostdin -y "${video[@]}" -c:v libx264 -preset veryfast -g $((${rate%%/*} * 2)) "$path" ;;
    sound) ffmpeg -hide_banner -loglevel error -nostdin -y "${audio[@]}" -c:a aac "$path" ;;
    both) ffmpeg -hide_banner -loglevel error -nostdin -y "${video[@]}" "${audio[@]}" -c:v libx264 -preset veryfast \
      -g $(( $(echo "$rate" | cut -d/ -f1) / $(echo "$rate/1" | cut -d/ -f2) * 2 )) -c:a aac -shortest "$path" ;;
  esac
}

clip c25.mp4 1280x720 25 both
clip c2997.mp4 1280x720 30000/1001 both
clip c60.mp4 1280x720 60 both
clip c1080.mp4 1920x1080 25 both
clip sound.m4a 0 0 sound
clip picture.mp4 1280x720 25 picture

row() { printf '%-34s ' "$1"; shift; "$bench" "$@" 2>/dev/null | tail -1; }
row "720p 25 fps" "$work/c25.mp4" "$seconds"
row "720p 29.97 fps" "$work/c2997.mp4" "$seconds"
row "720p 60 fps" "$work/c60.mp4" "$seconds"
row "1080p 25 fps" "$work/c1080.mp4" "$seconds"
row "sound only" "$work/sound.m4a" "$seconds"
row "picture only" "$work/picture.mp4" "$seconds"
row "720p 25 fps, seek at 3 s to 17 s" "$work/c25.mp4" "$seconds" 3 17
row "1080p 25 fps, seek at 3 s to 17 s" "$work/c1080.mp4" "$seconds" 3 17
