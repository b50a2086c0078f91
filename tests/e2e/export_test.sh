# varnatek export on the real binary, standard input not a terminal: the CSV
# and the JSON read back by Python's csv and json readers and compared with
# the book as the store file holds it (decoded here on its own), the two
# formats giving the same numbers, for the players (the rows in use, or with
# --all every row), a level's ranking and the totals, differences in
# hundredths, the two record rows marked as such in both; a name with a comma, a quote and bytes 128-255 through both, a
# name with a comma alone quoted, and every name byte 1-255 as valid JSON;
# nothing written, no lock taken, the journal never read.
source "$(dirname "$0")/lib.sh"
[ -n "$src" ] || fail "the source directory is needed for the sample game"
need_tool python3 python3 "reading the exports back"

book=$(sample game)
# Into the sample's book: a name with a comma, a quote and bytes 128-255 in
# row 6, every byte from 1 to 255 in the names of rows 21 to 37, fifteen to a
# name; on level 1 a time for record row 1, Borek's 1:01.33 beside Ayla's
# 59.06, and one an hour slower for row 7 (where the view shows "Too Bad!");
# "Ay,la" in row 9 with a time on level 55.
python3 - "$book_tool_program" "$book" <<'PY'
import subprocess, sys
fields = ['name', '6', b'O"Neil, \x8e\x99\xe1\xff']
for k in range(17):
    fields += ['name', str(21 + k), bytes(b for b in range(1 + 15 * k, 16 + 15 * k) if b < 256)]
fields += ['time', '7', '1', str(5906 + 360000), 'time', '1', '1', '5000', 'time', '15', '1', '6133',
           'name', '7', b'Slow', 'name', '9', b'Ay,la', 'time', '9', '55', '4400']
subprocess.run([sys.argv[1], 'set', sys.argv[2]] + fields, check=True)
PY
cp "$book/varnatek.dat" "$work/before.dat"

export_to() {
  local out=$1
  shift
  (cd "$work" && "$bin" export "$@" game/book </dev/null >"$out" 2>"$work/err") || fail "export $* exited with $?: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "export $* wrote to stderr: $(cat "$work/err")"
}
export_to "$work/players.csv"
export_to "$work/players.json" --format json
export_to "$work/again.json" --format=json
cmp -s "$work/players.json" "$work/again.json" || fail "two exports of one book differ"
for level in 1 55; do
  export_to "$work/level$level.csv" --level "$level"
  export_to "$work/level$level.json" --level "$level" --format json
done
export_to "$work/totals.csv" --totals
export_to "$work/totals.json" --totals --format json
export_to "$work/all.csv" --all
export_to "$work/all.json" --all --format json
export_to "$work/level1-all.csv" --level 1 --all
export_to "$work/totals-all.json" --totals --all --format json

# A name with a comma and no quote is quoted in the players and the rankings.
for file in players.csv level55.csv all.csv; do
  grep -q ',"Ay,la",' "$work/$file" || fail "Ay,la is not quoted in $file: $(grep -a 'Ay' "$work/$file")"
done

python3 - "$work" "$book_tool_program" "$book" <<'PY' || fail "the exports do not match the book"
import csv, io, json, subprocess, sys
work = sys.argv[1]
# Each row of the book: its 92 times, and its name's bytes in hex.
rows = [line.split('\t') for line in subprocess.run([sys.argv[2], 'dump', sys.argv[3]], check=True,
                                                     capture_output=True, text=True).stdout.splitlines()]
times = [[int(t) for t in row[1].split()] for row in rows]
def raw_name(r):
    return bytes.fromhex(rows[r][2])
def levels_label(i):
    return f"{i + 1} INT" if i < 54 else f"{i - 53} OLP"
def penalised(r, a, b):
    return sum(t if t else 60000 for t in times[r][a:b]) % 2**32

def read(name):
    return open(f"{work}/{name}", 'rb').read()
def csv_rows(name):
    raw = read(name)
    assert raw.endswith(b'\r\n') and b'\n' not in raw.replace(b'\r\n', b''), f"{name}: not CRLF lines"
    return list(csv.reader(io.StringIO(raw.decode('utf-8'), newline='')))
def json_doc(name):
    return json.loads(read(name).decode('utf-8'), parse_constant=lambda c: 1 / 0)

# A row is in use unless it has a name "Player N" (N from 1 to 100) and no time.
default_names = {f"Player {n}".encode() for n in range(1, 101)}
in_use = [r for r in range(100) if raw_name(r) not in default_names or any(times[r][:90])]
assert 5 < len(in_use) < 100, in_use

def check_players(csv_name, json_name, listed):
    rows = csv_rows(csv_name)
    assert rows[0] == ['row', 'name'] + [levels_label(i) for i in range(90)] + ['internal', 'olp', 'total', 'record'], rows[0]
    doc = json_doc(json_name)
    assert list(doc) == ['version', 'program', 'levels', 'players'], list(doc)
    assert doc['version'] == 1 and doc['program'] == 'Varnatek V1.2I', (doc['version'], doc['program'])
    assert doc['levels'] == [{'number': i + 1, 'label': levels_label(i)} for i in range(90)]
    assert len(rows) - 1 == len(doc['players']) == len(listed), (len(rows), len(listed))
    for r, line, player in zip(listed, rows[1:], doc['players']):
        assert list(player) == ['row', 'name', 'record', 'times', 'internal', 'olp', 'total'], list(player)
        want = [r + 1, raw_name(r), times[r][:90],
                penalised(r, 0, 54), penalised(r, 54, 90), penalised(r, 0, 90), r < 2]
        assert len(line) == 96 and line[95] in ('0', '1'), line[92:]
        got_csv = [int(line[0]), line[1], [int(t) if t else 0 for t in line[2:92]],
                   int(line[92]), int(line[93]), int(line[94]), line[95] == '1']
        got_json = [player['row'], player['name'], [t or 0 for t in player['times']],
                    player['internal'], player['olp'], player['total'], player['record']]
        assert 0 not in player['times'], player['times']
        # Bytes 128-255 and the ASCII ones as code page 437; the glyphs of the
        # control bytes one character each.
        name = raw_name(r)
        assert len(got_csv[1]) == len(name) and got_csv[1] == got_json[1], (got_csv[1], got_json[1])
        if all(b >= 32 and b != 127 for b in name):
            assert got_csv[1] == name.decode('cp437'), (got_csv[1], name)
        got_csv[1] = got_json[1] = want[1]
        assert got_csv == want, (r, got_csv, want)
        assert got_json == want, (r, got_json, want)
    return doc

check_players('all.csv', 'all.json', list(range(100)))
doc = check_players('players.csv', 'players.json', in_use)
assert any(p['name'] == 'O"Neil, \u00c4\u00d6\u00df\u00a0' for p in doc['players']), "the name with a comma and a quote"
every_byte = ''.join(p['name'] for p in doc['players'] if 20 <= p['row'] - 1 <= 36)
assert len(every_byte) == 255 and len(set(every_byte)) == 255, len(every_byte)

def text(value):
    if isinstance(value, bool):
        return '1' if value else '0'
    return '' if value is None else str(value)
def same_ranking(csv_part, json_part):
    assert len(csv_part) == len(json_part), (len(csv_part), len(json_part))
    for line, place in zip(csv_part, json_part):
        assert list(place) == ['rank', 'row', 'name', 'record', 'time', 'difference'], list(place)
        csv_order = ['rank', 'row', 'name', 'time', 'difference', 'record']
        assert line == [text(place[key]) for key in csv_order], (line, place)
        assert place['record'] == (place['row'] <= 2) and (place['rank'] is None or not place['record']), place
        assert place['name'] == doc_names[place['row'] - 1], place
    # Differences in hundredths after the leader's time, none for the leader.
    if json_part:
        leader = json_part[0]['time']
        assert [p['difference'] for p in json_part] == [None] + [p['time'] - leader for p in json_part[1:]]
doc_names = [p['name'] for p in json_doc('all.json')['players']]
def ranking_of(slot):
    return sorted((r for r in range(100) if times[r][slot]), key=lambda r: times[r][slot])

for level in (1, 55):
    rows = csv_rows(f'level{level}.csv')
    assert rows[0] == ['rank', 'row', 'name', 'time', 'difference', 'record'], rows[0]
    doc = json_doc(f'level{level}.json')
    assert list(doc) == ['version', 'program', 'number', 'heading', 'ranking'], list(doc)
    assert doc['number'] == level and doc['heading'] == levels_label(level - 1)
    same_ranking(rows[1:], doc['ranking'])
    order = ranking_of(level - 1)
    assert [p['time'] for p in doc['ranking']] == [times[r][level - 1] for r in order]
    assert [p['row'] for p in doc['ranking']] == [r + 1 for r in order]
level1 = json_doc('level1.json')['ranking']
assert [p['rank'] for p in level1] == [None, 1, 2, 3], level1
assert [p['record'] for p in level1] == [True, False, False, False], level1
assert [p['difference'] for p in level1[:3]] == [None, 906, 1133], level1
assert [p['difference'] for p in level1 if p['name'] == 'Slow'] == [360906]
# Every row: the ranked ones, then the others in row order with nothing but the row and the name.
rows = csv_rows('level1-all.csv')[1:]
assert len(rows) == 100 and rows[:4] == csv_rows('level1.csv')[1:], rows[:5]
rest = [r for r in range(100) if not times[r][0]]
assert [int(line[1]) for line in rows[4:]] == [r + 1 for r in rest]
assert all(line[0] == line[3] == line[4] == '' for line in rows[4:]), rows[4:]
assert [line[5] for line in rows[4:6]] == ['1', '0'] and rows[4][1] == '2', rows[4:6]

rows = csv_rows('totals.csv')
assert rows[0] == ['total', 'rank', 'row', 'name', 'time', 'difference', 'record'], rows[0]
doc = json_doc('totals.json')
assert list(doc) == ['version', 'program', 'internal', 'olp'], list(doc)
every = json_doc('totals-all.json')
for part, (a, b) in (('internal', (0, 54)), ('olp', (54, 90))):
    same_ranking([line[1:] for line in rows[1:] if line[0] == part], doc[part])
    ranked = [r for r in range(100) if any(times[r][a:b]) and penalised(r, a, b) != 60000 * (b - a)]
    assert sorted(p['row'] - 1 for p in doc[part]) == ranked, (part, doc[part])
    assert len(every[part]) == 100 and every[part][:len(ranked)] == doc[part], part
PY

# Nothing was written, and the store file is as it was.
cmp -s "$book/varnatek.dat" "$work/before.dat" || fail "the store file changed"
[ "$(ls -A "$book" | tr '\n' ' ')" = "save varnatek.dat varnatek.log " ] ||
  fail "files appeared: $(ls -A "$book")"

# While the program has the book open, with a journal of changes not yet
# saved: the export takes no lock and gives the store file's book.
start_on "$book"
wait_for_text "Eero            Cosmin            Ayla"
answer_box n Name Zed
wait_for_text "Zed"
wait_for_journal "$book"
export_to "$work/open.csv"
cmp -s "$work/open.csv" "$work/players.csv" || fail "the export while the program runs is not the saved book's"
t send-keys -t "$target" C-c
expect_exit 130

# A journal alone (a first session that ended early): nothing saved to export.
mkdir "$work/journal-only"
cp "$book/varnatek.dat" "$work/journal-only/varnatek.jnl"
status=0
(cd "$work" && "$bin" export journal-only </dev/null >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 2 ] || fail "export of a journal alone exited with $status"
[ "$(cat "$work/err")" = "varnatek: no book saved in journal-only yet: start varnatek to take up its recovery journal or drop it" ] ||
  fail "unclear message: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "export of a journal alone wrote to stdout"

# Standard output that cannot be written: status 1 and one line.
status=0
(cd "$work" && "$bin" export game/book </dev/null >/dev/full 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "export to a full device exited with $status"
[ "$(cat "$work/err")" = "varnatek: cannot write standard output: No space left on device" ] ||
  fail "unclear message: $(cat "$work/err")"

pass
