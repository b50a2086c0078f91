#!/usr/bin/env bash
# A level's chart and its table tell a moment alike: where the history holds
# saves written in two offsets (keepers in two time zones), the chart's time
# axis names its first step at the hour the table gives that step.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
need_tool python3 python3 "reading the level page"
make_book "$work/game/book" Ayla
TZ=UTC keeper_import "$work/game/book" "1 Ayla 5000"
TZ=Asia/Tokyo keeper_import "$work/game/book" "1 Ayla 4000"
"$bin" publish "$work/site" "$work/game/book" 2>/dev/null || fail "the publish failed"
python3 - "$work/site/level/01.html" <<'PY' || fail "the chart and the table disagree"
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
stamp = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d")
axis = [t for t in re.findall(r'<text class="tick"[^>]*>([^<]*)</text>', page) if stamp.fullmatch(t)]
rows = [re.sub(r"<[^>]*>", "", cell) for cell in
        re.findall(r'<tr class="fall"><td class="num">1</td><td class="date">(.*?)</td>', page)]
if not axis or not rows:
    sys.exit("no time on the axis (%s) or no first row in the table (%s)" % (axis, rows))
if axis[0] != rows[0]:
    sys.exit("the axis starts at %s, the table's first record is at %s" % (axis[0], rows[0]))
PY
echo PASS
