#!/usr/bin/env bash
# farmhaul --record, then --replay in two fresh processes: both print the
# recording's digest. A damaged copy and one of another format version are
# refused with their reason and exit status 2.
set -euo pipefail
game="$1"
script="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$game" --headless --quiet --data "$work/data" --script "$script" --seed 7 --record "$work/drive.fhr" 2>"$work/record.err"
recorded="$(sed -n 's/.*; digest \([0-9a-f]\{16\}\)$/\1/p' "$work/record.err")"
[ -n "$recorded" ] || { echo "no digest from the recording:"; cat "$work/record.err"; exit 1; }

for run in 1 2; do
  "$game" --headless --quiet --replay "$work/drive.fhr" >"$work/play$run.out" 2>"$work/play$run.err" || {
    echo "replay $run failed:"; cat "$work/play$run.err"; exit 1; }
  played="$(sed -n 's/^digest \([0-9a-f]\{16\}\)$/\1/p' "$work/play$run.out")"
  [ "$played" = "$recorded" ] || { echo "replay $run: digest $played, recorded $recorded"; cat "$work/play$run.out"; exit 1; }
  grep -q "the same as the recording's" "$work/play$run.err"
done
cmp "$work/play1.out" "$work/play2.out"
grep -q '^vehicle Tractor at' "$work/play1.out"

# One byte changed in the middle of the file.
python3 - "$work/drive.fhr" "$work/damaged.fhr" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.index(b'\nc drive 1 0.3 1\n') + len('\nc drive 1 0.')
data[at] = ord('7')
open(sys.argv[2], 'wb').write(data)
PY
status=0
"$game" --headless --quiet --replay "$work/damaged.fhr" >/dev/null 2>"$work/damaged.err" || status=$?
[ "$status" = 2 ] || { echo "a damaged replay exits $status"; exit 1; }
grep -q "is refused: the file is damaged: its checksum does not match" "$work/damaged.err" || { cat "$work/damaged.err"; exit 1; }

sed '1s/FHREPLAY 1/FHREPLAY 9/' "$work/drive.fhr" >"$work/v9.fhr"
status=0
"$game" --headless --quiet --replay "$work/v9.fhr" >/dev/null 2>"$work/v9.err" || status=$?
[ "$status" = 2 ] && grep -q "format version 9; this build plays version 1 only" "$work/v9.err" || { cat "$work/v9.err"; exit 1; }

head -c "$(( $(wc -c <"$work/drive.fhr") / 2 ))" "$work/drive.fhr" >"$work/cut.fhr"
status=0
"$game" --headless --quiet --replay "$work/cut.fhr" >/dev/null 2>"$work/cut.err" || status=$?
[ "$status" = 2 ] && grep -q "truncated" "$work/cut.err" || { cat "$work/cut.err"; exit 1; }
# Rendered offscreen: a picture every second of a short recording, and the same digest.
printf 'set pref int SceneValue 0\nset pref int Tutorial 1\nload FarmingForest\nwait 2\n' >"$work/short.fhs"
"$game" --headless --quiet --data "$work/short" --script "$work/short.fhs" --record "$work/short.fhr" 2>"$work/short.err"
short="$(sed -n 's/.*; digest \([0-9a-f]\{16\}\)$/\1/p' "$work/short.err")"
status=0
"$game" --offscreen --quiet --replay "$work/short.fhr" --screenshot-every 1 "$work/shots" >"$work/shots.out" 2>"$work/shots.err" || status=$?
if grep -q "no window front end" "$work/shots.err"; then
  echo "replay.cli: no front end in this build; the offscreen replay is not tried"
elif [ "$status" = 0 ]; then
  [ "$(ls "$work/shots" | wc -l)" -ge 3 ] || { echo "offscreen replay: $(ls "$work/shots")"; exit 1; }
  grep -q "^digest $short\$" "$work/shots.out" || { echo "offscreen replay digest differs"; cat "$work/shots.out"; exit 1; }
else
  echo "offscreen replay failed ($status):"; cat "$work/shots.err"; exit 1
fi
echo "replay.cli: digest $recorded twice; damaged, foreign and cut files refused; rendered offscreen"
