#!/usr/bin/env bash
# Every headless scenario script of one folder, recorded and replayed: each
# replay reaches the digest its recording ended with. The scripts between
# them drive every part of the game (menus, levels, adverts, customization,
# the open world, restarts of the program), so a new source of input or of
# nondeterminism that a replay misses shows up here.
set -uo pipefail
game="$1"
dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
count=0
cd "$dir"
for script in *.fhs; do
  case "$script" in *.offscreen.fhs) continue ;; esac
  name="${script%.fhs}"
  # The recording stands whatever the script expects (a few scripts fail on purpose).
  "$game" --headless --quiet --seed 1 --data "$work/$name" --script "$script" --record "$work/$name.fhr" \
    >/dev/null 2>"$work/$name.rec" || true
  if [ ! -s "$work/$name.fhr" ]; then
    echo "$script: no recording"; cat "$work/$name.rec"; failed=1; continue
  fi
  if ! "$game" --headless --quiet --replay "$work/$name.fhr" >"$work/$name.out" 2>"$work/$name.err" ||
     ! grep -q "the same as the recording's" "$work/$name.err"; then
    echo "$script: the replay ends elsewhere:"; tail -5 "$work/$name.err"; failed=1; continue
  fi
  count=$((count + 1))
done
echo "replay.scenarios: $count scripts of $(basename "$dir") replayed to their recordings' digests"
exit $failed
