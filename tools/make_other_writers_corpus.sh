#!/usr/bin/env bash
# Makes the second converter conformance corpus: short clips written by programs other than the
# ffmpeg program, as users bring them: GStreamer's muxers with its own encoders, MKVToolNix,
# the x264, x265 and vpxenc command lines, lame, oggenc, opusenc, flac, sox and mjpegtools. One
# clip a way of writing that differs (an edit list, a display matrix, a default flag on a later
# track, a delay, appended parts, raw streams without times, cover art, an odd sample rate). The
# ffmpeg program plays no part in making them. The names carry blanks and non-ASCII letters on
# purpose.
#
# Usage: tools/make_other_writers_corpus.sh <folder> [long]
#   Files that already exist are kept, so a second run costs nothing; when this script changes,
#   its clips are made again. "long" makes 20 s clips of 640x480 (the "long" test label).
#   Parallel callers are safe: one makes the corpus while the others wait on its lock.
#
# The pipelines are written as words meant to split where blanks are (an element, a "!", a
# property); no path with blanks goes through that splitting.
# shellcheck disable=SC2046,SC2086
set -euo pipefail

dir=${1:?usage: make_other_writers_corpus.sh <folder> [long]}
kind=${2:-short}
for program in gst-launch-1.0 mkvmerge x264 x265 vpxenc lame oggenc opusenc flac sox mpeg2enc mplex mp2enc python3; do
  command -v "$program" >/dev/null ||
    { echo "make_other_writers_corpus: $program is needed (tools/setup.sh installs it)" >&2; exit 1; }
done
mkdir -p "$dir"

exec 9>"$dir/.lock"
flock 9

if [[ $kind == long ]]; then
  seconds=20 width=640 height=480
else
  seconds=3 width=320 height=240
fi
frames=$((seconds * 25))
recipe="$(md5sum <"$0" | cut -c1-32) $kind"
stale=0
[[ "$(cat "$dir/.recipe" 2>/dev/null || true)" == "$recipe" ]] || stale=1

# Inputs shared by several clips (a raw picture stream, a tone, a cover picture, subtitles), made
# when a clip first asks for them and removed at the end.
work="$dir/.inputs"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

gst() { gst-launch-1.0 -q "$@" >/dev/null; }

# GStreamer sources: a moving colour-bar pattern at 25 pictures a second and a 440 Hz tone in
# buffers of 10 ms, both exactly as long as a clip.
picture_src() {
  echo "videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=4 !" \
    "video/x-raw,format=I420,width=$width,height=$height,framerate=25/1"
}
tone_src() {
  local rate=${1:-48000}
  echo "audiotestsrc num-buffers=$((seconds * 100)) samplesperbuffer=$((rate / 100)) freq=440 volume=0.5 !" \
    "audio/x-raw,format=S16LE,layout=interleaved,rate=$rate,channels=${2:-2}"
}

# YUV4MPEG pictures for the command-line encoders; a WAV tone for the sound encoders. mjpegtools
# reads only a stream header that names where the colour samples sit (C420jpeg), which
# GStreamer's plain C420 does not.
y4m() {
  local file="$work/picture.y4m"
  if [[ ! -f "$file" ]]; then
    gst $(picture_src) ! y4menc ! filesink location="$work/plain.y4m"
    local header
    header=$(head -n 1 "$work/plain.y4m")
    { echo "${header/ C420 / C420jpeg }"; tail -c +$((${#header} + 2)) "$work/plain.y4m"; } >"$file"
  fi
  echo "$file"
}
wav() {  # wav <rate> <channels> <seconds>
  local rate=${1:-44100} channels=${2:-2} length=${3:-$seconds}
  local file="$work/tone $rate $channels $length.wav"
  [[ -f "$file" ]] || sox -q -n -r "$rate" -c "$channels" -b 16 "$file" synth "$length" sine 440 vol 0.5
  echo "$file"
}
h264() {  # an Annex B stream from x264's own command line, B-frames and a key frame a second
  [[ -f "$work/picture.264" ]] ||
    x264 --quiet --preset veryfast --keyint 25 -o "$work/picture.264" "$(y4m)" 2>/dev/null
  echo "$work/picture.264"
}

# clip <name> <recipe> [arguments...]: the recipe writes the file named by its first argument. A
# clip is made into a temporary name and renamed, so an interrupted run never leaves a clip that
# looks finished.
clip() {
  local name=$1 recipe=$2
  shift 2
  [[ $stale == 0 && -f "$dir/$name" ]] && return 0
  local partial="$dir/.partial ${name}"
  rm -f "$partial"
  "$recipe" "$partial" "$@"
  mv -f "$partial" "$dir/$name"
}

# --- GStreamer muxers with GStreamer's own encoders. The muxer is named last in the pipeline.
# gst_clip <output> <picture encoder> <sound encoder> <sound rate> <muxer...>
gst_clip() {
  local out=$1 video=$2 audio=$3 rate=$4
  shift 4
  gst $(picture_src) ! videoconvert ! $video ! queue ! mux. \
    $(tone_src "$rate") ! audioconvert ! $audio ! queue ! mux. \
    "$@" name=mux ! filesink location="$out"
}
x264enc="x264enc speed-preset=veryfast key-int-max=50 ! h264parse"
x264enc_bframes="x264enc speed-preset=veryfast key-int-max=50 bframes=2 ! h264parse"

# A phone's clip: the pictures stored lying down, the track's display matrix turning them a
# quarter turn clockwise to stand upright.
turned_mp4() {
  gst_clip "$1" "$x264enc" "voaacenc ! aacparse" 48000 mp4mux
  python3 - "$1" "$height" <<'EOF'
import struct, sys
path, coded_height = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
def boxes(start, end):
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        if size < 8: return
        yield start, start + size, kind
        start += size
def find(kind, start=0, end=None):
    for b, e, k in boxes(start, len(data) if end is None else end):
        if k == kind: return b, e
    raise SystemExit("no " + kind.decode())
moov = find(b"moov")
for b, e, k in boxes(moov[0] + 8, moov[1]):
    if k != b"trak": continue
    tkhd = find(b"tkhd", b + 8, e)[0]
    at = tkhd + (60 if data[tkhd + 8] == 1 else 48)
    if struct.unpack(">I", data[at + 36:at + 40])[0] == 0: continue  # a sound track has no width
    data[at:at + 36] = struct.pack(">9i", 0, 1 << 16, 0, -(1 << 16), 0, 0, coded_height << 16, 0, 1 << 30)
    open(path, "wb").write(data)
    break
else:
    raise SystemExit("no picture track")
EOF
}

# --- MKVToolNix, from x264's stream and oggenc's sound.
vorbis() {  # vorbis <seconds> <channels>: an Ogg Vorbis tone from oggenc
  local file="$work/tone $1 $2.ogg"
  [[ -f "$file" ]] || oggenc -Q -o "$file" "$(wav 44100 "$2" "$1")"
  echo "$file"
}
# Two sound tracks in two languages, the second flagged default and the first shorter (so the
# table tells which one was converted), subtitles from a .srt file and chapters.
mkv_tracks() {
  printf '1\n00:00:00,500 --> 00:00:01,500\nFirst line\n\n2\n00:00:01,800 --> 00:00:02,600\nSecond line, é\n\n' \
    >"$work/lines.srt"
  printf 'CHAPTER01=00:00:00.000\nCHAPTER01NAME=Start\nCHAPTER02=00:00:01.000\nCHAPTER02NAME=Middle\n' \
    >"$work/chapters.txt"
  mkvmerge -q -o "$1" --chapters "$work/chapters.txt" \
    --default-duration 0:25fps "$(h264)" \
    --language 0:en --track-name 0:Commentary --default-track-flag 0:no "$(vorbis $((seconds * 2 / 3)) 2)" \
    --language 0:de --track-name 0:Deutsch --default-track-flag 0:yes "$(vorbis "$seconds" 2)" \
    --language 0:en --default-track-flag 0:no "$work/lines.srt"
}
mkv_delay() {
  mkvmerge -q -o "$1" --default-duration 0:25fps "$(h264)" --sync 0:200 "$(vorbis "$seconds" 2)"
}
# One file split in two at a key frame by mkvmerge and the parts appended again.
mkv_appended() {
  mkvmerge -q -o "$work/whole.mkv" --default-duration 0:25fps "$(h264)" "$(vorbis "$seconds" 2)"
  mkvmerge -q -o "$work/part.mkv" --split "timestamps:$((seconds / 2))s" "$work/whole.mkv"
  mkvmerge -q -o "$1" "$work/part-001.mkv" + "$work/part-002.mkv"
}

# --- Command-line encoders.
raw_h264() { cp "$(h264)" "$1"; }
raw_hevc() { x265 --log-level error --no-progress --preset ultrafast --keyint 25 --input "$(y4m)" -o "$1"; }
vpx() {  # vpx <output> <codec> <--ivf or --webm>
  vpxenc --quiet --codec="$2" "$3" --rt --cpu-used=8 --kf-max-dist=25 -o "$1" "$(y4m)" 2>/dev/null
}
m2v() {
  [[ -f "$work/picture.m2v" ]] || mpeg2enc -v 0 -f 3 -b 4000 -a 2 -o "$work/picture.m2v" <"$(y4m)"
  cp "$work/picture.m2v" "$1"
}
mpg() {
  mp2enc -v 0 -r 48000 -o "$work/tone.mp2" <"$(wav 48000 2)"
  m2v "$work/for mplex.m2v"
  mplex -v 0 -f 3 -o "$1" "$work/for mplex.m2v" "$work/tone.mp2"
}

# --- Sound-only writers.
lame_cover() {
  gst videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,width=200,height=200 ! jpegenc ! \
    filesink location="$work/cover.jpg"
  lame --quiet --ti "$work/cover.jpg" --tt "Tone" "$(wav 44100 2)" "$1"
}
ogg() { oggenc -Q -o "$1" "$(wav 44100 2)"; }
opus() { opusenc --quiet "$(wav 48000 1)" "$1"; }
flac_file() { flac -s -f -o "$1" "$(wav 44100 2)"; }
aiff() { sox -q -n -r 37800 -c 2 -b 24 -t aiff "$1" synth "$seconds" sine 440 vol 0.5; }

clip "gst qtmux h264 aac.mov" gst_clip "$x264enc" "voaacenc ! aacparse" 48000 qtmux
clip "gst mp4mux h264 aac turned 90 é.mp4" turned_mp4
clip "gst matroskamux h264 bframes opus.mkv" gst_clip "$x264enc_bframes" opusenc 48000 matroskamux
clip "gst mpegtsmux h264 bframes aac.ts" gst_clip "$x264enc_bframes" "voaacenc ! aacparse" 48000 mpegtsmux
clip "gst avimux mjpeg pcm.avi" gst_clip jpegenc "identity" 44100 avimux
clip "gst flvmux h264 mp3.flv" gst_clip "$x264enc" "lamemp3enc ! mpegaudioparse" 44100 flvmux
clip "gst oggmux theora vorbis é.ogv" gst_clip theoraenc vorbisenc 44100 oggmux
clip "mkvmerge two sounds second default srt chapters.mkv" mkv_tracks
clip "mkvmerge sound 200ms late.mkv" mkv_delay
clip "mkvmerge appended parts é.mkv" mkv_appended
clip "x264 raw.264" raw_h264
clip "x265 raw é.hevc" raw_hevc
clip "vpxenc vp8.ivf" vpx vp8 --ivf
clip "vpxenc vp9.webm" vpx vp9 --webm
clip "mpeg2enc raw.m2v" m2v
clip "mplex mpeg2 mp2.mpg" mpg
clip "lame cover art.mp3" lame_cover
clip "oggenc vorbis.ogg" ogg
clip "opusenc mono é.opus" opus
clip "flac 16 bit.flac" flac_file
clip "sox 37800 Hz 24 bit.aiff" aiff

echo "$recipe" >"$dir/.recipe"
