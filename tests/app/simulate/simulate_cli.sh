#!/usr/bin/env bash
# farmhaul simulate-ads with --compare: report.json holds both configurations and
# their difference, sessions.csv a line a session, and the plots are drawn when
# Debian's matplotlib is there.
set -euo pipefail
game="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '{"sessionMinutes": 1.5, "pausePerSecond": 0.02}\n' >"$work/profile.json"
"$game" simulate-ads --sessions 6 --remote "$src/assets/simulate/remote_default.json" \
  --compare "$src/assets/simulate/remote_interval_60.json" --seed 5 --out "$work/out" --jobs 3 \
  --profile "$work/profile.json" --quiet
/usr/bin/python3 - "$work/out" <<'PY'
import json, sys, os
out = sys.argv[1]
r = json.load(open(os.path.join(out, "report.json")))
assert r["a"]["sessions"] == 6 and r["b"]["sessions"] == 6, r.keys()
assert r["a"]["intervalSettings"]["AdsTimer"] == 30 and r["b"]["intervalSettings"]["AdsTimer"] == 60
d = r["difference"]["formats"]["interstitial"]["impressions"]
assert d == r["b"]["formats"]["interstitial"]["impressions"] - r["a"]["formats"]["interstitial"]["impressions"]
rows = open(os.path.join(out, "sessions.csv")).read().splitlines()
assert len(rows) == 13, len(rows)
PY
if /usr/bin/python3 -c 'import matplotlib' 2>/dev/null; then
  for p in impressions_over_time interstitial_gaps revenue_per_session; do
    [ -s "$work/out/$p.png" ] || { echo "no $p.png"; exit 1; }
  done
fi
status=0
"$game" simulate-ads --sessions 2 --seed 1 --out "$work/x" 2>"$work/err" || status=$?
[ "$status" = 2 ] && grep -q -- "--remote" "$work/err"
echo "simulate.cli: report, tables and plots"
