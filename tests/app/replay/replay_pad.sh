#!/usr/bin/env bash
# A pad's D-pad on a slider in a recording made in the window: replayed headless,
# the slider steps come back as their own records and the run ends the same.
set -euo pipefail
game="$1"
script="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
"$game" --offscreen --quiet --seed 3 --data "$work/data" --script "$script" --record "$work/pad.fhr" \
  >/dev/null 2>"$work/record.err" || status=$?
if grep -q "no window front end" "$work/record.err"; then
  echo "replay.pad: no front end in this build; not tried"
  exit 0
fi
[ "$status" = 0 ] || { echo "the recording failed ($status):"; cat "$work/record.err"; exit 1; }
[ "$(grep -c '^ss ' "$work/pad.fhr")" = 3 ] || { echo "expected three slider steps:"; grep -v '^f ' "$work/pad.fhr"; exit 1; }
if grep -q '^c pad' "$work/pad.fhr"; then echo "the pad's commands were recorded as commands"; exit 1; fi
"$game" --headless --quiet --replay "$work/pad.fhr" >"$work/play.out" 2>"$work/play.err" || {
  echo "the replay ends elsewhere:"; cat "$work/play.err"; exit 1; }
grep -q "the same as the recording's" "$work/play.err"
grep -q "MusicVolume = 0.69" "$work/play.out" || { echo "the volume was not stepped:"; cat "$work/play.out"; exit 1; }
echo "replay.pad: three slider steps recorded in the window and replayed headless to the same digest"
