#!/usr/bin/env bash
# Makes resources/shutter.aiff, the camera-shutter sound the player makes for a snapshot of a file
# without sound: two short clicks of filtered noise (the shutter opening and closing), 0.15 s,
# mono, 16-bit, 44.1 kHz.
#
# Usage: tools/make_shutter.sh [output]   (default: resources/shutter.aiff)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-resources/shutter.aiff}
ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "anoisesrc=d=0.15:a=0.9:c=white:r=44100:seed=20081" \
  -af "aeval='val(0)*(if(lt(t,0.03),exp(-t*180),0)+if(between(t,0.07,0.12),0.75*exp(-(t-0.07)*140),0))':c=same,highpass=f=1800,lowpass=f=9000,volume=1.6" \
  -ac 1 -c:a pcm_s16be "$out"
echo "wrote $out"
