# varnatek history on the sample game's history, without a terminal: the
# filters, and the CSV and JSON forms read back by Python's readers; it
# reads a book that a running program holds, and writes nothing.
source "$(dirname "$0")/lib.sh"

book=$(sample game)

history() { "$bin" history "$@" </dev/null; }

# The rows under the text form's heading.
rows() { history "$@" "$book" | tail -n +2; }
[ "$(rows --player Ayla | wc -l)" = 9 ] || fail "not Ayla's nine entries"
[ "$(rows --player Dag | awk '{ print $NF }' | sort -u)" = renamed ] || fail "Dag's entries are not his renames"
[ "$(rows --level 55 | awk '{ print $6 }' | tr '\n' ' ')" = "48.90 45.02 43.21 " ] || fail "not the times of OLP 1"
[ "$(TZ=UTC rows --since 2026-12-01 | wc -l)" = 3 ] || fail "not the three entries of December"
[ -z "$(history --player Nobody "$book")" ] || fail "output for a name in no entry"

# The same entries through both parsers.
history --format csv "$book" >"$work/csv"
history --format json "$book" >"$work/json"
python3 - "$work/csv" "$work/json" <<'PYTHON' || fail "the CSV and the JSON do not read back"
import csv, io, json, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.count(b'\n') == raw.count(b'\r\n')
rows = list(csv.DictReader(io.StringIO(raw.decode('utf-8'), newline='')))
entries = json.loads(open(sys.argv[2], 'rb').read().decode('utf-8'))['entries']
assert len(rows) == len(entries) == 16, (len(rows), len(entries))
for row, entry in zip(rows, entries):
    for key, value in entry.items():
        assert row[key] == ('' if value is None else str(value)), (key, row, entry)
last = entries[-1]
assert (last['level'], last['name'], last['old_time'], last['new_time'], last['cause']) == \
    ('1 OLP', 'Ayla', 4502, 4321, 'typed'), last
PYTHON

# Beside a running program, which holds the book's lock: the history reads
# all the same, and nothing in the book directory changes.
start_on "$book"
listing() { ls -la --time-style=+%s.%N "$book"; }
before=$(listing)
status=0
history --player Ayla "$book" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "status $status beside a running program: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" = 10 ] || fail "not Ayla's entries beside a running program"
[ "$(listing)" = "$before" ] || fail "the book directory changed"
t send-keys -t "$target" C-c
expect_exit 130

# A date that is not one: one line (and the usage), status 2.
status=0
history --since 2026-02-30 "$book" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "status $status for a date that is not one"
[ "$(grep -c '^varnatek: ' "$work/err")" = 1 ] && [ ! -s "$work/out" ] || fail "not one line for a date that is not one"

pass
