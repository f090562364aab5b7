#!/usr/bin/env bash
# scripts/play without any display says so at once, before installing or building.
# Usage: play_no_display.sh SOURCE_DIR   (run with DISPLAY and friends unset)
set -uo pipefail
if compgen -G "/dev/dri/card*" >/dev/null; then
  echo "a GPU console could host the window here: skipped"
  exit 77
fi
start=$(date +%s%N)
out=$(timeout 20 "$1/scripts/play" 2>&1)
rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "$out"
echo "exit $rc after $ms ms"
[[ $rc == 1 ]] || { echo "FAILED: expected exit 1"; exit 1; }
[[ $out == *"no display: use --headless or --offscreen"* ]] || { echo "FAILED: no message"; exit 1; }
[[ $out != *"Building"* && $out != *"ninja"* ]] || { echo "FAILED: it built first"; exit 1; }
(( ms < 5000 )) || { echo "FAILED: too slow to say it"; exit 1; }
