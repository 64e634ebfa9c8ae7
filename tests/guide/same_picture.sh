#!/usr/bin/env bash
# Whether two screenshots show the same window: the same size, and at most
# PCT % of their pixels differ by more than a tenth of the colour range (the
# clock, live figures and the simulator's noise move a few; a new layout moves
# many). Says what differs when they do not.
# usage: same_picture.sh OLD NEW PCT
set -uo pipefail
old=$1 new=$2 pct=$3
[ -f "$old" ] || { echo "missing: $old (scripts/guide-shots.sh makes it)"; exit 1; }
[ -f "$new" ] || { echo "missing: $new"; exit 1; }
a=$(identify -format '%wx%h' "$old") b=$(identify -format '%wx%h' "$new")
if [ "$a" != "$b" ]; then
  echo "size $a, the window now $b: run scripts/guide-shots.sh"
  exit 1
fi
diff=$(compare -metric AE -fuzz 10% "$old" "$new" null: 2>&1 | cut -d' ' -f1)
python3 - "$diff" "$a" "$pct" <<'PY'
import sys
diff, size, pct = float(sys.argv[1]), sys.argv[2], float(sys.argv[3])
w, h = map(int, size.split("x"))
share = 100.0 * diff / (w * h)
print("%.2f %% of the pixels differ (at most %.1f %%)" % (share, pct))
if share > pct:
    print("the window changed: run scripts/guide-shots.sh and look at the guide's pictures")
    sys.exit(1)
PY
