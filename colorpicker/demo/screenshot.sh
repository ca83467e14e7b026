#!/bin/sh
# Runs the demo under Xvfb and saves its screenshots (window, open drop-down).
#   screenshot.sh <demo executable> <output folder>
set -eu
demo=$1
out=$2
mkdir -p "$out"
xvfb-run -a -s "-screen 0 480x320x24" "$demo" --screenshot "$out"
test -s "$out/dropdown.png"
echo "screenshots in $out"
