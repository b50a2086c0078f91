#!/usr/bin/env bash
# A level's chart and its table tell a moment alike: where the history holds
# saves written in two offsets (keepers in two time zones), the chart's time
# axis names its first step at the hour the table gives that step, and the
# table and the history page name each moment's offset, so that moments in
# order read in order; at 360 px in headless Chromium no such moment breaks
# inside its time, nor a name beside it inside a word.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_lib.sh"
source "$(dirname "$0")/site_lib.sh"
need_tool python3 python3 "reading the level page"
make_book "$work/game/book" Ayla Konstantina Cosmin
TZ=UTC keeper_import "$work/game/book" "1 Ayla 5000" "2 Konstantina 6000"
TZ=Asia/Tokyo keeper_import "$work/game/book" "1 Ayla 4000" "2 Cosmin 5500"
TZ=UTC keeper_import "$work/game/book" "2 Konstantina 5400" "3 Cosmin 7000"
"$bin" publish "$work/site" "$work/game/book" 2>/dev/null || fail "the publish failed"
python3 - "$work/site/level/01.html" <<'PY' || fail "the chart and the table disagree"
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
stamp = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d(\xa0UTC([+-]\d+(:\d\d)?)?)?")
axis = [t for t in re.findall(r'<text class="tick"[^>]*>([^<]*)</text>', page) if stamp.fullmatch(t)]
rows = [re.sub(r"<[^>]*>", "", cell) for cell in
        re.findall(r'<tr class="fall"><td class="num">1</td><td class="date">(.*?)</td>', page)]
if not axis or not rows:
    sys.exit("no time on the axis (%s) or no first row in the table (%s)" % (axis, rows))
if axis[0] != rows[0]:
    sys.exit("the axis starts at %s, the table's first record is at %s" % (axis[0], rows[0]))
PY
python3 - "$work/site/history.html" <<'PY' || fail "the history page does not name the offsets"
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
shown = [re.sub(r"<[^>]*>", "", cell) for cell in re.findall(r'<td class="date">(.*?)</td>', page)]
if not all(re.fullmatch(r"[-0-9 :]+\xa0UTC(\+9)?", t) for t in shown) or {t.split("\xa0")[1] for t in shown} != {"UTC", "UTC+9"}:
    sys.exit("the falls read %s" % shown)
PY
status=0
site_tool check "$work/site" "$work/game/book" || status=$?
[ "$status" = 77 ] && exit 77
[ "$status" = 0 ] || fail "the site of two offsets in the browser"
pass
