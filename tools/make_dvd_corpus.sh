#!/usr/bin/env bash
# Makes the DVD title sets the DVD tests read: <out>/<name>/VIDEO_TS/{VIDEO_TS,VTS_01_0}.IFO and
# the VOB files, authored with dvdauthor from clips the ffmpeg program makes for DVD.
#
# Every clip shows a moving pattern with one white frame at 2 s and plays a 1 kHz tone from 2 s
# to 2.5 s (silence around it), so a test can check that picture and sound stay in step and that
# a seek lands where it should.
#
#   pal_43_ac3     PAL 720x576 4:3, AC-3, 6 s, one cell
#   ntsc_169_mp2   NTSC 720x480 16:9, MPEG audio, 6 s, one cell
#   two_cells      PAL, two clips of 4 s and 3 s in one program chain (two cells)
#   two_chains     PAL, two program chains in the title set (6 s and 3 s)
#   two_vobs       PAL, 12 s whose title VOB is split at a sector boundary into VTS_01_1.VOB and
#                  VTS_01_2.VOB, as dvdauthor does past 1 GB
#   vob_gap        two_vobs with VTS_01_2.VOB missing
#   pal_silent     PAL 4:3, 4 s, no sound track at all
#   fuzz_two_cells PAL 4:3, AC-3, two cells of 1 s each: the small set the damage tests mutate
#   size_up        PAL, a 352x576 clip of 2 s and a 720x576 clip of 2 s in one program chain
#   size_down      the same two clips the other way round
#   titles_tracks  PAL 4:3, three program chains of 11 s, 4 s and 12 s, each with two AC-3 sound
#                  tracks: "en" a 440 Hz tone at 192 kbit/s, "de" an 880 Hz tone at 96 kbit/s
#
# usage: make_dvd_corpus.sh <out-folder>     (a set already made is left as it is)
set -euo pipefail

out=${1:?usage: make_dvd_corpus.sh <out-folder>}
mkdir -p "$out"
# Tests running side by side may ask for the corpus at once: one makes it, the others wait.
exec 9>"$out/.making"
flock 9
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# clip <file> <seconds> <pal|ntsc> <4:3|16:9> <ac3|mp2>
clip() {
  local file=$1 seconds=$2 norm=$3 aspect=$4 audio=$5 size rate frame
  if [[ $norm == pal ]]; then size=720x576 rate=25 frame=0.04; else size=720x480 rate=30000/1001 frame=0.0333; fi
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=$size:rate=$rate:duration=$seconds" \
    -f lavfi -i "aevalsrc='if(between(t,2,2.5),0.5*sin(2*PI*1000*t),0)':s=48000:d=$seconds" \
    -vf "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gte(t,2)*lt(t,2+$frame)'" \
    -target "$norm-dvd" -aspect "$aspect" -c:a "$audio" -b:a 192k -ar 48000 -ac 2 \
    -shortest "$file" </dev/null
}

# author <name> <xml>: a title set from a dvdauthor description.
author() {
  local name=$1 xml=$2
  rm -rf "$out/$name"
  printf '%s\n' "$xml" >"$work/$name.xml"
  VIDEO_FORMAT=${VIDEO_FORMAT:-PAL} dvdauthor -o "$out/$name" -x "$work/$name.xml" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; return 1; }
}

titles() {  # <pgc>...: a titleset holding the given program chains
  printf '<dvdauthor><vmgm/><titleset><titles>%s</titles></titleset></dvdauthor>' "$*"
}

made() { [[ -f "$out/$1/VIDEO_TS/VTS_01_0.IFO" ]]; }

if ! made pal_43_ac3; then
  clip "$work/pal.mpg" 6 pal 4:3 ac3
  author pal_43_ac3 "$(titles "<pgc><vob file=\"$work/pal.mpg\"/></pgc>")"
fi

if ! made ntsc_169_mp2; then
  clip "$work/ntsc.mpg" 6 ntsc 16:9 mp2
  VIDEO_FORMAT=NTSC author ntsc_169_mp2 "$(titles "<pgc><vob file=\"$work/ntsc.mpg\"/></pgc>")"
fi

if ! made two_cells; then
  clip "$work/first.mpg" 4 pal 4:3 ac3
  clip "$work/second.mpg" 3 pal 4:3 ac3
  author two_cells "$(titles "<pgc><vob file=\"$work/first.mpg\"/><vob file=\"$work/second.mpg\"/></pgc>")"
fi

if ! made two_chains; then
  [[ -f $work/pal.mpg ]] || clip "$work/pal.mpg" 6 pal 4:3 ac3
  [[ -f $work/second.mpg ]] || clip "$work/second.mpg" 3 pal 4:3 ac3
  author two_chains "$(titles "<pgc><vob file=\"$work/pal.mpg\"/></pgc><pgc><vob file=\"$work/second.mpg\"/></pgc>")"
fi

if ! made two_vobs || ! made vob_gap; then
  clip "$work/long.mpg" 12 pal 4:3 ac3
  author two_vobs "$(titles "<pgc><vob file=\"$work/long.mpg\"/></pgc>")"
  # Split the title VOB near its middle, on a 2048-byte sector boundary: the IFO's sector
  # addresses run on across the numbered files.
  vob="$out/two_vobs/VIDEO_TS/VTS_01_1.VOB"
  sectors=$(($(stat -c %s "$vob") / 2048))
  first=$((sectors / 2))
  dd if="$vob" of="$work/part2" bs=2048 skip="$first" status=none
  truncate -s $((first * 2048)) "$vob"
  mv "$work/part2" "$out/two_vobs/VIDEO_TS/VTS_01_2.VOB"
  rm -rf "$out/vob_gap"
  cp -r "$out/two_vobs" "$out/vob_gap"
  rm "$out/vob_gap/VIDEO_TS/VTS_01_2.VOB"
fi

if ! made pal_silent; then
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=720x576:rate=25:duration=4" \
    -target pal-dvd -aspect 4:3 -an "$work/silent.mpg" </dev/null
  author pal_silent "$(titles "<pgc><vob file=\"$work/silent.mpg\"/></pgc>")"
fi

if ! made fuzz_two_cells; then
  clip "$work/fuzz1.mpg" 1 pal 4:3 ac3
  clip "$work/fuzz2.mpg" 1 pal 4:3 ac3
  author fuzz_two_cells "$(titles "<pgc><vob file=\"$work/fuzz1.mpg\"/><vob file=\"$work/fuzz2.mpg\"/></pgc>")"
fi

if ! made size_up || ! made size_down; then
  for size in 352x576 720x576; do
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=25:duration=2" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" \
      -target pal-dvd -s "$size" -aspect 4:3 -c:a ac3 -b:a 192k -ar 48000 -ac 2 "$work/$size.mpg" </dev/null
  done
  author size_up "$(titles "<pgc><vob file=\"$work/352x576.mpg\"/><vob file=\"$work/720x576.mpg\"/></pgc>")"
  author size_down "$(titles "<pgc><vob file=\"$work/720x576.mpg\"/><vob file=\"$work/352x576.mpg\"/></pgc>")"
fi

if ! made titles_tracks; then
  for seconds in 11 4 12; do
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=720x576:rate=25:duration=$seconds" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
      -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=$seconds" \
      -map 0:v -map 1:a -map 2:a -target pal-dvd -aspect 4:3 -c:a ac3 -b:a:0 192k -b:a:1 96k -ar 48000 -ac 2 \
      "$work/tracks$seconds.mpg" </dev/null
  done
  author titles_tracks "<dvdauthor><vmgm/><titleset><titles><audio lang=\"en\"/><audio lang=\"de\"/>$(
    for seconds in 11 4 12; do printf '<pgc><vob file="%s"/></pgc>' "$work/tracks$seconds.mpg"; done
  )</titles></titleset></dvdauthor>"
fi

echo "DVD title sets in $out"
