#!/usr/bin/env bash
# Stop benchmark: converts a generated 60 s 1080p H.264 + AAC clip (with grain, which makes it
# costly to encode) at three speeds (below, at and far above real time), sends the converter
# SIGTERM once it has shown some progress, and prints for each: the speed, how long the converter took to end after the signal, the progress
# it had shown when the signal went, and the length of the file it kept (and by how much that
# differs from the progress shown).
#
# Usage: tools/bench_stop.sh [build folder] [runs]   (defaults: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}

command -v ffmpeg >/dev/null || { echo "bench_stop: the ffmpeg program is needed" >&2; exit 1; }
[[ -f "$build/CMakeCache.txt" ]] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target vemto >/dev/null
vemto="$(pwd)/$build/Quillmark.app/Contents/MacOS/vemto"

work=${QM_BENCH_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/qm-bench-stop-XXXXXX")}
mkdir -p "$work"
[[ -n "${QM_BENCH_DIR:-}" ]] || trap 'rm -rf "$work"' EXIT
source="$work/source-1080p.mp4"
if [[ ! -f "$source" ]]; then
  echo "Making a 60 s 1080p H.264 + AAC clip..."
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25,noise=alls=12:allf=t" \
    -f lavfi -i "sine=frequency=300:sample_rate=48000" \
    -t 60 -c:v libx264 -preset ultrafast -g 50 -c:a aac -b:a 128k "$source"
fi

# The Debian python, which has nothing but the standard library in use here.
/usr/bin/python3 - "$vemto" "$source" "$work" "$runs" <<'EOF'
import os, signal, subprocess, sys, threading, time

vemto, source, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
jobs = [
    # name, options, progress (seconds of the source) at which Stop is pressed
    ("slow: 1080p H.264 8000k (the 1080p profile)",
     "-vcodec libx264 -s 1920x1080 -b 8000k -acodec aac -ab 192k -ar 48000", 3.0),
    ("real time: 720p H.264, read at the source's pace", "-re -vcodec libx264 -s 1280x720 -b 2500k -acodec aac", 10.0),
    ("fast: 1280x720 MPEG-4 2500k", "-vcodec mpeg4 -s 1280x720 -b 2500k -acodec aac", 30.0),
]

def length(path):
    if not os.path.exists(path):
        return None
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True).stdout.strip()
    try:
        return float(out)
    except ValueError:
        return None

print("%-52s %6s %10s %8s %8s %8s" % ("job", "speed", "stop→exit", "shown", "kept", "kept−shown"))
for name, options, stop_at in jobs:
    for run in range(runs):
        output = os.path.join(work, "stopped-%d.mp4" % run)
        if os.path.exists(output):
            os.remove(output)
        command = [vemto, "-@", "-y"] + options.split() + ["-i", source, output]
        started = time.monotonic()
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        shown = [0.0]
        def read():
            for line in child.stdout:
                if line.startswith("|Time>>> "):
                    shown[0] = float(line[9:])
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        while shown[0] < stop_at and child.poll() is None:
            time.sleep(0.01)
        at_stop = shown[0]
        signalled = time.monotonic()
        child.send_signal(signal.SIGTERM)
        child.wait()
        ended = time.monotonic()
        reader.join(1)
        speed = at_stop / (signalled - started) if signalled > started else 0
        kept = length(output)
        kept_text = "%.2f" % kept if kept is not None else "none"
        diff_text = "%+.2f" % (kept - at_stop) if kept is not None else "-"
        print("%-52s %5.2fx %9.2fs %7.2fs %7ss %8s" % (name if run == 0 else "", speed, ended - signalled, at_stop,
                                                      kept_text, diff_text), flush=True)
EOF
