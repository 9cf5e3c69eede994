#!/usr/bin/env bash
# Makes the converter conformance corpus: short clips of everyday containers, codecs and timing
# quirks (start times, a sound track leading or trailing the picture, B-frames, variable frame
# rate, odd sizes, unusual sample rates and channel counts, a mid-stream format change, joined
# files). The names carry blanks and non-ASCII letters on purpose.
#
# Usage: tools/make_conformance_corpus.sh <folder> [long]
#   Files that already exist are kept, so a second run costs nothing; when this script changes,
#   its clips are made again. "long" makes 20 s clips of 640x480 (the "long" test label).
#   Parallel callers are safe: one makes the corpus while the others wait on its lock.
set -euo pipefail

dir=${1:?usage: make_conformance_corpus.sh <folder> [long]}
kind=${2:-short}
command -v ffmpeg >/dev/null || { echo "make_conformance_corpus: the ffmpeg program is needed" >&2; exit 1; }
mkdir -p "$dir"

exec 9>"$dir/.lock"
flock 9

if [[ $kind == long ]]; then
  seconds=20 half=10 size=640x480 odd=637x479 odd_even=638x478
else
  seconds=3 half=1.5 size=320x240 odd=317x239 odd_even=318x238
fi
recipe="$(md5sum <"$0" | cut -c1-32) $kind"
stale=0
[[ "$(cat "$dir/.recipe" 2>/dev/null || true)" == "$recipe" ]] || stale=1

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# Inputs: a moving test pattern and a tone (the tone's own rate; -ar and -ac shape it further).
picture() { echo "-f lavfi -i testsrc2=size=${1:-$size}:rate=${2:-25}"; }
tone() { echo "-f lavfi -i sine=frequency=440:sample_rate=${1:-48000}"; }

# clip <name> <ffmpeg arguments...>: made into a temporary name and renamed, so an interrupted
# run never leaves a clip that looks finished.
clip() {
  local name=$1
  shift
  [[ $stale == 0 && -f "$dir/$name" ]] && return 0
  local partial="$dir/.partial ${name}"
  ff "$@" -t "$seconds" "$partial"
  mv -f "$partial" "$dir/$name"
}

# delayed_picture <name> <seconds> <ffmpeg arguments...>: the picture stream moved later by a
# copying remux (an encoder would round so small a shift to its own frame clock).
delayed_picture() {
  local name=$1 delay=$2
  shift 2
  [[ $stale == 0 && -f "$dir/$name" ]] && return 0
  local base="$dir/.base ${name}"
  ff "$@" -t "$seconds" "$base"
  ff -itsoffset "$delay" -i "$base" -i "$base" -map 0:v -map 1:a -c copy "$dir/.partial ${name}"
  rm -f "$base"
  mv -f "$dir/.partial ${name}" "$dir/$name"
}

# joined <name> <first part's arguments> -- <second part's arguments>: two transport streams
# made separately and joined byte by byte, as a recorder or a careless copy would.
joined() {
  local name=$1
  shift
  [[ $stale == 0 && -f "$dir/$name" ]] && return 0
  local first=() second=() target=first
  for argument in "$@"; do
    if [[ $argument == -- ]]; then target=second; continue; fi
    if [[ $target == first ]]; then first+=("$argument"); else second+=("$argument"); fi
  done
  ff "${first[@]}" -t "$half" -f mpegts "$dir/.part one.ts"
  ff "${second[@]}" -t "$half" -f mpegts "$dir/.part two.ts"
  cat "$dir/.part one.ts" "$dir/.part two.ts" >"$dir/.partial ${name}"
  rm -f "$dir/.part one.ts" "$dir/.part two.ts"
  mv -f "$dir/.partial ${name}" "$dir/$name"
}

x264="-c:v libx264 -preset ultrafast -pix_fmt yuv420p"
vpx="-deadline realtime -cpu-used 8"

# shellcheck disable=SC2046,SC2086  # the helpers' words are meant to split
{
# MP4 family.
clip "mp4 h264 bframes aac.mp4" $(picture) $(tone) -c:v libx264 -preset veryfast -bf 3 -pix_fmt yuv420p -c:a aac -ac 2
clip "mov hevc aac 318x238.mov" $(picture $odd_even) $(tone 44100) -c:v libx265 -preset ultrafast \
  -x265-params log-level=error -tag:v hvc1 -c:a aac -ac 2
clip "m4v h264 aac sound late é.m4v" $(picture) -itsoffset 0.2 $(tone 44100) $x264 -c:a aac -ac 2
clip "mp4 h264 aac start 10s.mp4" $(picture) $(tone) $x264 -c:a aac -ac 2 -output_ts_offset 10

# Matroska and WebM.
delayed_picture "mkv h264 vorbis sound first.mkv" 0.01 $(picture) $(tone 44100) $x264 -c:a libvorbis -ac 2
clip "mkv h264 opus mono start 10s.mkv" $(picture) $(tone) $x264 -c:a libopus -ac 1 -output_ts_offset 10
clip "mkv h264 ac3 5.1.mkv" $(picture) $(tone) $x264 -c:a ac3 -ac 6
# Frame spacing swings between about 22 and 58 ms.
clip "mkv h264 flac 96k vfr.mkv" $(picture) $(tone 96000) -vf "setpts=(N/25+0.009*sin(N))/TB" -fps_mode passthrough \
  $x264 -c:a flac -ac 2
clip "mkv vp9 vorbis 317x239.mkv" $(picture) $(tone 44100) -vf scale=$odd -c:v libvpx-vp9 $vpx -c:a libvorbis -ac 2
clip "webm vp8 vorbis.webm" $(picture) $(tone 44100) -c:v libvpx $vpx -c:a libvorbis -ac 2
clip "webm vp9 opus.webm" $(picture) $(tone) -c:v libvpx-vp9 $vpx -c:a libopus -ac 2

# AVI.
clip "avi xvid bframes mp3.avi" $(picture) $(tone 44100) -c:v mpeg4 -vtag XVID -bf 2 -c:a libmp3lame -ac 2
clip "avi mjpeg pcm 8k mono 317x239.avi" $(picture) $(tone 8000) -vf scale=$odd -c:v mjpeg -c:a pcm_s16le -ac 1

# MPEG program streams (they start at a non-zero time of their own).
clip "mpg mpeg2 mp2.mpg" $(picture) $(tone) -c:v mpeg2video -bf 2 -c:a mp2 -ac 2 -f mpeg
clip "vob mpeg2 ac3.vob" $(picture) $(tone) -c:v mpeg2video -bf 2 -c:a ac3 -ac 2 -f vob
clip "vob mpeg2 lpcm.vob" $(picture) $(tone) -c:v mpeg2video -c:a pcm_dvd -ac 2 -f vob

# MPEG transport streams: non-zero start times, one interlaced, one format change, one join.
clip "ts h264 aac.ts" $(picture) $(tone) $x264 -c:a aac -ac 2
# Two pictures of a 50 Hz pattern woven into each frame: true fields, top first.
clip "m2ts mpeg2 ac3 interlaced.m2ts" $(picture $size 50) $(tone) -vf "tinterlace=interleave_top,setfield=tff" \
  -c:v mpeg2video -flags +ildct+ilme -top 1 -c:a ac3 -ac 2
joined "ts format change é.ts" \
  $(picture 320x180) $(tone 48000) $x264 -c:a aac -ac 2 -- \
  $(picture 240x136) $(tone 44100) $x264 -c:a aac -ac 1
joined "joined clip é.ts" \
  $(picture) $(tone) $x264 -c:a aac -ac 2 -- \
  $(picture) $(tone) $x264 -c:a aac -ac 2

# Flash, Windows Media, 3GP, Ogg.
clip "flv flv1 mp3 318x238.flv" $(picture $odd_even) $(tone 44100) -c:v flv -c:a libmp3lame -ac 2
clip "flv h264 aac.flv" $(picture) $(tone 44100) $x264 -c:a aac -ac 2
clip "wmv wmv2 wma.wmv" $(picture) $(tone 44100) -c:v wmv2 -c:a wmav2 -ac 2
clip "3gp h263 aac 8k mono.3gp" $(picture 176x144 15) $(tone 8000) -c:v h263 -c:a aac -ac 1
clip "ogv theora vorbis 317x239.ogv" $(picture) $(tone 44100) -vf scale=$odd -c:v libtheora -c:a libvorbis -ac 2

# Sound only.
clip "tone.mp3" $(tone 44100) -c:a libmp3lame -ac 2
clip "tone 8k mono.wav" $(tone 8000) -c:a pcm_s16le -ac 1
clip "tone 96k.flac" $(tone 96000) -c:a flac -ac 2
clip "tone 5.1.m4a" $(tone) -c:a aac -ac 6
clip "tone.ogg" $(tone 44100) -c:a libvorbis -ac 2
clip "tone mono é.opus" $(tone) -c:a libopus -ac 1
}

echo "$recipe" >"$dir/.recipe"
