"""The published site in headless Chromium, read through WebDriver.

    site_browser.py check SITE_DIR BOOK_DIR    every page: links, widths, columns, charts, names, first times
    site_browser.py history SITE_DIR LEVEL     the rows of a level's record history, one a line
    site_browser.py follow SITE_DIR PAGE       opens PAGE and prints the page the browser ends on
    site_browser.py refresh SITE_DIR PAGE S    PAGE reloads itself within 3 x S seconds
    site_browser.py compare SITE_DIR           compare.html scrolled on a phone, and printed
    site_browser.py ranking SITE_DIR LEVEL     the index's holder of LEVEL, its record rows' line, then its
                                               ranking: rank and name
    site_browser.py tie-book BOOK_DIR          three players, two on one time on 3 INT, and their history
    site_browser.py record-book BOOK_DIR       a world record on 1 INT, a player under it and one over
    site_browser.py shoot SITE_DIR DOC_DIR     the README's pictures of the index and a level
    site_browser.py hostile-book BOOK_DIR      a store file whose names hold every awkward byte
    site_browser.py full-book BOOK_DIR         100 named players timed on every level
    site_browser.py slowest BOOK_DIR LEVEL     takes a hundredth off the slowest time of LEVEL (1 to 90)
                                               and prints its player's page
    site_browser.py empty-row BOOK_DIR ROW     takes the name and the times of row ROW (1 to 100) away

The book's fields are read and written through the tests' book tool (the
program named by VARNATEK_BOOK_TOOL), and names and times are formed here on
their own, so that the pages are checked against the book and not against
the program's own idea of how to show it. Exits 77 (skipped) when Chromium,
its driver or Selenium is missing, 1 on the first fault.
"""
import contextlib
import json
import os
import re
import subprocess
import sys
import time
import urllib.parse
import xml.etree.ElementTree

PLAYERS, SLOTS, LEVELS = 100, 92, 90
RECORD_ROWS = 2
WIDTHS = (360, 1100, 1280)
# The smallest text a chart may draw at the narrowest width, in CSS pixels.
SMALLEST_CHART_TEXT = 12
HEIGHT = 800

# The glyphs code page 437 shows for the control bytes, which Python's codec
# leaves as controls.
LOW_GLYPHS = ("\u0020\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
              "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")


def glyphs(name):
    return "".join(LOW_GLYPHS[b] if b < 32 else "\u2302" if b == 127 else bytes([b]).decode("cp437") for b in name)


def time_text(t):
    h, rest = divmod(t, 360000)
    m, rest = divmod(rest, 6000)
    s, c = divmod(rest, 100)
    if h:
        return "%d:%02d:%02d.%02d" % (h, m, s, c)
    if m:
        return "%d:%02d.%02d" % (m, s, c)
    return "%02d.%02d" % (s, c)


def level_heading(level):
    return "%d INT" % (level + 1) if level < 54 else "%d OLP" % (level - 53)


def book_tool(*args, given=None):
    """The tests' reader and writer of a book's fields (lib.sh's book_tool)."""
    tool = os.environ.get("VARNATEK_BOOK_TOOL")
    if not tool:
        fail("VARNATEK_BOOK_TOOL names no program")
    done = subprocess.run([tool] + list(args), input=given, capture_output=True)
    if done.returncode != 0:
        fail("book_tool %s: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return done.stdout


def read_book(book_dir):
    times, names = [], []
    for line in book_tool("dump", book_dir).decode().splitlines():
        row = line.split("\t")
        times.append(tuple(int(t) for t in row[1].split()))
        names.append(bytes.fromhex(row[2]))
    return times, names


def write_hostile_book(book_dir):
    """Names with markup, quotes, a path, controls and high bytes; a few times each."""
    names = [b"<b>&amp;</b>", b"\"quoted\" 'one'", b"../../etc", b"a/b\\c", b"\x01\x02\x07\x1b\x1f",
             bytes(range(128, 143)), bytes(range(241, 256)), b"<script>x", b"..", b"Same", b"same", b"S-a-m-e",
             b"\x7f&#39;", b"</td></tr>"]
    # And every byte from 1 to 255 in some name.
    names += [bytes(range(first, min(first + 15, 256))) for first in range(1, 256, 15)]
    times = [[0] * SLOTS for _ in range(PLAYERS)]
    row_names = [b""] * PLAYERS
    for row in range(10, 10 + len(names)):
        row_names[row] = names[row - 10]
        for level in range(0, LEVELS, 7):
            times[row][level] = 3000 + 37 * row + level
    write_book(book_dir, times, row_names)
    # A history in which the first names set their times on 1 INT a day apart,
    # each a hundredth better than the last, so that their names label one
    # chart and fill the record history and the feed.
    lines = ["varnatek history 1"]
    rows = [row for row in range(10, 10 + len(names))][:12]
    for day, row in enumerate(reversed(rows)):
        time = 3000 + 37 * row
        lines.append("2026-11-%02dT20:00:00+01:00\t1 INT\t%s\tDNF\t%s\ttyped" %
                     (day + 1, glyphs(names[row - 10]), time_text(time)))
    open(os.path.join(book_dir, "varnatek.log"), "w", encoding="utf-8").write("\n".join(lines) + "\n")


def write_book(book_dir, times, names):
    """A new store file: these times and names, every preset showing every row."""
    path = os.path.join(book_dir, "varnatek.dat")
    if os.path.exists(path):
        os.remove(path)
    book_tool("load", book_dir, given="".join(
        "%d\t%s\t%s\t%s\n" % (row + 1, " ".join(str(t) for t in times[row]), names[row].hex(), "1" * 10)
        for row in range(PLAYERS)).encode())


def write_full_book(book_dir):
    times = [[1500 + (row * 7919 + level * 104729) % 9000 if level < LEVELS else 0 for level in range(SLOTS)]
             for row in range(PLAYERS)]
    write_book(book_dir, times, [b"Full %03d" % (row + 1) for row in range(PLAYERS)])


def take_off_slowest(book_dir, level):
    """The slowest time of a level, a hundredth faster: no rank on the level moves."""
    times, names = read_book(book_dir)
    times = [list(row) for row in times]
    slot = level - 1
    row = max(range(PLAYERS), key=lambda r: times[r][slot])
    if sorted(t[slot] for t in times)[-2] >= times[row][slot] - 1:
        fail("the slowest time of level %d is not alone" % level)
    times[row][slot] -= 1
    write_book(book_dir, times, names)
    print("player/" + "".join(c for c in names[row].decode("ascii").lower() if c.isalnum()) + ".html")


def empty_row(book_dir, row):
    times, names = read_book(book_dir)
    times, names = [list(r) for r in times], list(names)
    times[row - 1], names[row - 1] = [0] * SLOTS, b""
    write_book(book_dir, times, names)


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


def skip_without(reason, *packages):
    """Skips (77) for want of a tool, as lib.sh's need_tool does: where
    scripts/test.sh has installed one of the packages, that fails instead."""
    installed = os.environ.get("VARNATEK_INSTALLED", "").split()
    if any(package in installed for package in packages):
        fail(reason + ", though scripts/test.sh installed " + " ".join(packages))
    print("SKIP: " + reason, file=sys.stderr)
    sys.exit(77)


def open_browser():
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        skip_without("python3-selenium is not installed", "python3-selenium")
    browser = next((p for p in ("/usr/bin/chromium", "/usr/bin/chromium-browser") if os.path.exists(p)), None)
    driver_program = next((p for p in ("/usr/bin/chromedriver",) if os.path.exists(p)), None)
    if not browser or not driver_program:
        skip_without("chromium and chromium-driver are not installed", "chromium", "chromium-driver")
    options = webdriver.ChromeOptions()
    options.binary_location = browser
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--hide-scrollbars", "--force-device-scale-factor=1", "--lang=en"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(driver_program), options=options)


def set_viewport(driver, width, dark=False):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": width < 600})
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})


def url_of(path):
    return "file://" + urllib.parse.quote(os.path.abspath(path))


# What one page tells: its width against the viewport's, its links, its title
# and heading, and the texts the checks below look for.
PAGE_FACTS = """
const cells = (selector) => [...document.querySelectorAll(selector)].map(e => e.textContent);
return {
  scroll: document.documentElement.scrollWidth,
  viewport: window.innerWidth,
  title: document.title,
  lang: document.documentElement.lang,
  h1: cells('h1'),
  links: [...document.querySelectorAll('a[href], link[href]:not([rel=icon])')].map(a => a.href),
  // Every file the page asks for: its head's links, and any source.
  asked: [...document.querySelectorAll('head link[href], [src]')].map(e => e.href || e.src),
  icons: [...document.querySelectorAll('head link[rel=icon]')].map(l => l.href),
  description: (document.querySelector('head meta[name=description]') || {}).content || '',
  scripts: document.querySelectorAll('script').length,
  ids: [...document.querySelectorAll('[id]')].map(e => e.id),
  players: cells('ul.players li'),
  firstTime: cells('table.ranking tbody tr:first-child td:nth-child(3)'),
  levelRows: [...document.querySelectorAll('table.levels tbody tr')].map(r => [...r.cells].map(c => c.textContent)),
  unplayed: cells('p.unplayed a'),
  rankingRows: document.querySelectorAll('table.ranking tbody tr').length,
  rankingLines: [...document.querySelectorAll('table.ranking tbody tr')].map(r => [r.cells[0].textContent, r.cells[1].textContent]),
  alternates: [...document.querySelectorAll('link[rel=alternate]')].map(l => l.getAttribute('type')),
  noRecord: cells('p.empty').some(t => t.startsWith('No record yet')),
  hasHistory: cells('h2').includes('Record history'),
  // Every table and chart within the box it stands in.
  outside: [...document.querySelectorAll('table, svg, figure')].filter(e => !e.parentElement.classList.contains('scroll') && e.getClientRects().length > 0).filter(e => {
    const outer = e.parentElement.getBoundingClientRect(), r = e.getBoundingClientRect();
    return r.left < outer.left - 0.5 || r.right > outer.right + 0.5;
  }).map(e => e.tagName + ' in ' + e.parentElement.tagName + ' ' + e.parentElement.className),
  // A box that scrolls its table: scrolled to its end, the first column stays in view.
  unstuck: [...document.querySelectorAll('.scroll')].filter(box => {
    const outer = box.parentElement.getBoundingClientRect(), r = box.getBoundingClientRect();
    if (r.left < outer.left - 0.5 || r.right > outer.right + 0.5) return true;
    if (box.scrollWidth <= box.clientWidth) return false;
    box.scrollLeft = box.scrollWidth;
    const first = box.querySelector('tbody th').getBoundingClientRect();
    const stuck = box.scrollLeft > 0 && Math.abs(first.left - box.getBoundingClientRect().left) < 1;
    box.scrollLeft = 0;
    return !stuck;
  }).length,
  // A moment broken inside its date or its time of day (it may break between them).
  brokenDates: [...document.querySelectorAll('.date')].filter(e => {
    const lines = (node) => {
      const range = document.createRange();
      range.selectNodeContents(node);
      return new Set([...range.getClientRects()].filter(r => r.width > 0).map(r => Math.round(r.top))).size;
    };
    const day = e.querySelector('.day'), time = e.querySelector('time');
    return !day || lines(day) > 1 || lines(time.lastChild) > 1;
  }).map(e => e.textContent),
  // A name in a history broken inside a word.
  brokenNames: [...document.querySelectorAll('.history td.name')].filter(e => {
    const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    for (let text; (text = walker.nextNode());) {
      for (const word of text.data.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(text, word.index);
        range.setEnd(text, word.index + word[0].length);
        if (new Set([...range.getClientRects()].map(r => Math.round(r.top))).size > 1) return true;
      }
    }
    return false;
  }).map(e => e.textContent),
  // A level's label, in a history or the records a player holds, on more than one line.
  brokenLevels: [...document.querySelectorAll('.history td:nth-child(2) a, .summary dd a')].filter(e => {
    const lines = new Set([...e.getClientRects()].map(r => Math.round(r.top)));
    return lines.size > 1;
  }).map(e => e.textContent),
  // A rated difference, or a class of the legend, without its mark.
  unmarked: [...document.querySelectorAll('td[title].c10, td[title].c2, td[title].c14, td[title].c12, td[title].c3, td[title].c9, .legend .rating > span')]
    .filter(e => ['none', 'normal', ''].includes(getComputedStyle(e, '::before').content)).map(e => e.textContent),
  charts: [...document.querySelectorAll('svg.chart')].map(svg => {
    const box = svg.viewBox.baseVal, scale = svg.getBoundingClientRect().width / box.width;
    // The line's pieces, from "M x y H x V y" steps.
    const pieces = [];
    const line = svg.querySelector('path.line');
    for (const m of (line ? line.getAttribute('d') : '').matchAll(/M([\d.]+) ([\d.]+)H([\d.]+)(?:V([\d.]+))?/g)) {
      const [x, y, to] = [+m[1], +m[2], +m[3]];
      pieces.push([x, y, to, y]);
      if (m[4] !== undefined) pieces.push([to, y, to, +m[4]]);
    }
    return {width: box.width, height: box.height, pieces: pieces, marks: svg.querySelectorAll('circle').length,
            labels: [...svg.querySelectorAll('text.label')].map(t => t.textContent),
            texts: [...svg.querySelectorAll('text')].map(t => {
      const b = t.getBBox();
      return {text: t.textContent, label: t.classList.contains('label'), left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height,
              px: parseFloat(getComputedStyle(t).fontSize) * scale};
    })};
  }),
};
"""

# On paper: the site's title at the top, the header's other links gone.
PRINTED = """
const title = document.querySelector('header nav a');
const shown = e => e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
return {shown: shown(title),
        links: [...document.querySelectorAll('header nav a.more')].filter(shown).map(a => a.textContent)};
"""

HISTORY_ROWS = """
return [...document.querySelectorAll('table.history tbody tr')].map(r => [...r.cells].map(c => c.textContent));
"""


def check_charts(page, width, charts):
    """Every text of a chart inside it, clear of the others, and not too small on a phone."""
    for chart in charts:
        texts = chart["texts"]
        for t in texts:
            if t["left"] < 0 or t["top"] < 0 or t["right"] > chart["width"] or t["bottom"] > chart["height"]:
                fail("%s at %d px: the chart's %r leaves its chart (%r)" % (page, width, t["text"], t))
            if width == WIDTHS[0] and t["px"] < SMALLEST_CHART_TEXT - 0.05:
                fail("%s at %d px: the chart's %r is drawn at %.1f px" % (page, width, t["text"], t["px"]))
            for x1, y1, x2, y2 in chart["pieces"]:
                if t["label"] and min(x1, x2) <= t["right"] and t["left"] <= max(x1, x2) and \
                        min(y1, y2) <= t["bottom"] and t["top"] <= max(y1, y2):
                    fail("%s at %d px: the chart's %r touches its line" % (page, width, t["text"]))
        if os.sep + "level" + os.sep in page and chart["marks"] and not any(t["label"] for t in texts):
            fail("%s: a chart names none of its steps" % page)
        for i, a in enumerate(texts):
            for b in texts[i + 1:]:
                if a["left"] < b["right"] and b["left"] < a["right"] and a["top"] < b["bottom"] and b["top"] < a["bottom"]:
                    fail("%s at %d px: the chart's %r and %r cover each other" % (page, width, a["text"], b["text"]))


def name_order(name):
    return (name.lower(), name)


def in_use(times, name):
    """A row with a page: a name that is not a default one, or a name and a time."""
    default = name.startswith(b"Player ") and name[7:].isdigit() and name[7:8] != b"0" and 1 <= int(name[7:]) <= PLAYERS
    return bool(name) and (not default or any(times[:LEVELS]))


def site_pages(site):
    """Every page but those that send the browser on (follow checks where to)."""
    pages = []
    for folder, _, files in os.walk(site):
        pages += [os.path.join(folder, f) for f in files if f.endswith(".html")]
    return sorted(p for p in pages if b'http-equiv="refresh"' not in open(p, "rb").read())


def check_links(page, facts, pages):
    """Every link to a file of the site, and a link to a place to one its page has; every file the
    page asks for there, and its icon in the page itself, so that a browser asks for no /favicon.ico."""
    if len(facts["icons"]) != 1 or not facts["icons"][0].startswith("data:image/svg+xml,"):
        fail("%s: its icons are %r" % (page, facts["icons"]))
    if len(facts["description"]) < 20:
        fail("%s: its description is %r" % (page, facts["description"]))
    for asked in facts["asked"]:
        parsed = urllib.parse.urlparse(asked)
        if parsed.scheme == "data":
            continue
        if parsed.scheme != "file" or not os.path.isfile(urllib.parse.unquote(parsed.path)):
            fail("%s asks for %s, which is not there" % (page, asked))
    for link in facts["links"]:
        parsed = urllib.parse.urlparse(link)
        if parsed.scheme != "file":
            fail("%s links outside the site: %s" % (page, link))
        target = urllib.parse.unquote(parsed.path)
        if not os.path.isfile(target):
            fail("%s links to %s, which does not exist" % (page, target))
        landing = pages.get(os.path.normpath(target))
        if parsed.fragment and landing is not None and parsed.fragment not in landing["ids"]:
            fail("%s links to #%s, which %s has not" % (page, parsed.fragment, target))


ATOM = "{http://www.w3.org/2005/Atom}"
RFC3339 = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$")


def check_feed(site):
    """feed.atom as Atom: a feed with its id, title, updated and author, and entries with unique ids."""
    path = os.path.join(site, "feed.atom")
    try:
        feed = xml.etree.ElementTree.parse(path).getroot()
    except xml.etree.ElementTree.ParseError as error:
        fail("feed.atom does not parse: %s" % error)
    if feed.tag != ATOM + "feed":
        fail("feed.atom is a %s, not an Atom feed" % feed.tag)
    for required in ("id", "title", "updated"):
        if feed.find(ATOM + required) is None or not (feed.find(ATOM + required).text or "").strip():
            fail("the feed has no %s" % required)
    if feed.find(ATOM + "author/" + ATOM + "name") is None:
        fail("the feed has no author")
    ids = []
    for entry in feed.findall(ATOM + "entry"):
        for required in ("id", "title", "updated"):
            if entry.find(ATOM + required) is None:
                fail("an entry of the feed has no %s" % required)
        if not RFC3339.match(entry.find(ATOM + "updated").text):
            fail("an entry's updated is %r" % entry.find(ATOM + "updated").text)
        link = entry.find(ATOM + "link").get("href")
        if not os.path.isfile(os.path.join(site, link.split("#")[0])):
            fail("an entry links to %s, which does not exist" % link)
        ids.append(entry.find(ATOM + "id").text)
    if len(set(ids)) != len(ids):
        fail("the feed's ids repeat: %r" % ids)
    return len(ids)


def check_data(site, facts):
    """book.json parses and ranks as the pages rank."""
    try:
        data = json.load(open(os.path.join(site, "book.json"), encoding="utf-8"))
    except ValueError as error:
        fail("book.json does not parse: %s" % error)
    if data["version"] != 2 or len(data["levels"]) != LEVELS:
        fail("book.json holds version %r and %d levels" % (data["version"], len(data["levels"])))
    for level, entry in enumerate(data["levels"]):
        page = facts[os.path.join(site, "level", "%02d.html" % (level + 1))]
        lines = [["" if line["rank"] is None else str(line["rank"]), line["name"]] for line in entry["ranking"]
                 if line["row"] > RECORD_ROWS]
        if lines != page["rankingLines"]:
            fail("book.json ranks %s as %r, its page as %r" % (level_heading(level), lines, page["rankingLines"]))


def check(site, book_dir):
    times, names = read_book(book_dir)
    # The record rows (1 and 2) are records beside the rankings, not players.
    named = [row for row in range(RECORD_ROWS, PLAYERS) if in_use(times[row], names[row])]
    driver = open_browser()
    try:
        facts = {}
        # Each page is loaded once and laid out at every width in turn: the
        # viewport's change reflows the page as a load at that width would.
        for page in site_pages(site):
            set_viewport(driver, WIDTHS[0], dark=True)
            driver.get(url_of(page))
            for width in WIDTHS:
                set_viewport(driver, width, dark=width == WIDTHS[0])
                page_facts = driver.execute_script(PAGE_FACTS)
                if page_facts["viewport"] != width or page_facts["scroll"] != width:
                    fail("%s at %d px: scrollWidth %d, viewport %d" %
                         (page, width, page_facts["scroll"], page_facts["viewport"]))
                if page_facts["outside"]:
                    fail("%s at %d px: beyond its column: %s" % (page, width, ", ".join(page_facts["outside"])))
                if page_facts["unstuck"]:
                    fail("%s at %d px: a scrolling table leaves its box or loses its first column" % (page, width))
                if page_facts["brokenDates"]:
                    fail("%s at %d px: dates on two lines: %r" % (page, width, page_facts["brokenDates"]))
                if page_facts["brokenNames"]:
                    fail("%s at %d px: names broken inside a word: %r" % (page, width, page_facts["brokenNames"]))
                if page_facts["brokenLevels"]:
                    fail("%s at %d px: levels on two lines: %r" % (page, width, page_facts["brokenLevels"]))
                if page_facts["unmarked"]:
                    fail("%s: ratings without their mark: %r" % (page, page_facts["unmarked"][:5]))
                check_charts(page, width, page_facts["charts"])
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
            printed = driver.execute_script(PRINTED)
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
            if not printed["shown"]:
                fail("%s: on paper the site's title is not shown" % page)
            if printed["links"]:
                fail("%s: on paper the header's links show: %r" % (page, printed["links"]))
            facts[page] = page_facts
        for page, page_facts in facts.items():
            check_links(page, page_facts, {os.path.normpath(os.path.abspath(p)): f for p, f in facts.items()})
            if not page_facts["title"] or page_facts["lang"] != "en" or page_facts["scripts"]:
                fail("%s: title %r, lang %r, %d scripts" %
                     (page, page_facts["title"], page_facts["lang"], page_facts["scripts"]))

        index = facts[os.path.join(site, "index.html")]
        if "levels" not in index["ids"] or "players" not in index["ids"]:
            fail("the index lacks the levels or the players it links to")
        shown = index["players"]
        expected_list = sorted((names[row] for row in named), key=lambda n: (n.lower(), n))
        if shown != [glyphs(name) for name in expected_list]:
            fail("the index lists %r, not the book's players in name order %r" %
                 (shown, [glyphs(name) for name in expected_list]))
        # A record row keeps a page only where it was played as a player.
        headings = sorted(facts[p]["h1"][0] for p in facts if os.sep + "player" + os.sep in p)
        record_names = [glyphs(names[row]) for row in range(RECORD_ROWS)]
        if [h for h in headings if h not in record_names] != sorted(glyphs(names[row]) for row in named):
            fail("the player pages are headed %r" % headings)
        played_rows = [row for row in index["levelRows"]]
        timed_levels = [level_heading(l) for l in range(LEVELS) if any(times[r][l] for r in range(PLAYERS))]
        untimed_levels = [level_heading(l) for l in range(LEVELS) if not any(times[r][l] for r in range(PLAYERS))]
        if [r[0] for r in played_rows] != timed_levels or index["unplayed"] != untimed_levels:
            fail("the index lists the levels %r, then unplayed %r" % ([r[0] for r in played_rows], index["unplayed"]))
        rows_by_level = {r[0]: r for r in played_rows}
        for level in range(LEVELS):
            best = min((times[row][level] for row in range(PLAYERS) if times[row][level]), default=0)
            if best:
                row = rows_by_level.get(level_heading(level))
                if not row or row[1] != time_text(best):
                    fail("the index shows %r for %s, the book %s" % (row, level_heading(level), time_text(best)))
            elif level_heading(level) not in index["unplayed"]:
                fail("the index does not fold %s, which has no time" % level_heading(level))
            # The level's ranking: its players, the record rows beside it.
            players_best = min((times[row][level] for row in range(RECORD_ROWS, PLAYERS) if times[row][level]),
                               default=0)
            expected = time_text(players_best) if players_best else "DNF"
            page = facts[os.path.join(site, "level", "%02d.html" % (level + 1))]
            if page["h1"] != [level_heading(level)] or page["firstTime"] != ([expected] if players_best else []):
                fail("the page of %s shows %r first, the book %s" % (level_heading(level), page["firstTime"], expected))
            if page["hasHistory"] and not page["charts"] and not page["noRecord"]:
                fail("the page of %s has neither a chart nor words for its missing record" % level_heading(level))
            if page["noRecord"] and page["charts"]:
                fail("the page of %s charts a record it says it has not" % level_heading(level))
            timed = sum(1 for r in range(RECORD_ROWS, PLAYERS) if times[r][level])
            if page["rankingRows"] != timed:
                fail("the page of %s lists %d rows, the book has %d times" %
                     (level_heading(level), page["rankingRows"], timed))
        has_feed = os.path.exists(os.path.join(site, "feed.atom"))
        for page, page_facts in facts.items():
            expected = (["application/atom+xml"] if has_feed else []) + ["application/json"]
            if page_facts["alternates"] != expected:
                fail("%s links to %r, not to the feed and the data" % (page, page_facts["alternates"]))
        entries = check_feed(site) if has_feed else 0
        check_data(site, facts)
        print("checked %d pages at %s px, %d entries of the feed" %
              (len(facts), " and ".join(map(str, WIDTHS)), entries))
    finally:
        driver.quit()


@contextlib.contextmanager
def browser_at(width):
    """A browser with its viewport at width, quit at the end."""
    driver = open_browser()
    try:
        set_viewport(driver, width)
        yield driver
    finally:
        driver.quit()


def history_rows(site, level):
    with browser_at(WIDTHS[0]) as driver:
        driver.get(url_of(os.path.join(site, "level", "%02d.html" % level)))
        for row in driver.execute_script(HISTORY_ROWS):
            print("|".join(row))


def write_tie_book(book_dir):
    """Later (row 13) and First (row 21) on 1:40.00 on 3 INT, First a day sooner; Third on 1:45.00."""
    times = [[0] * SLOTS for _ in range(PLAYERS)]
    names = [b""] * PLAYERS
    for row, name, time in ((12, b"Later", 10000), (20, b"First", 10000), (30, b"Third", 10500)):
        names[row], times[row][2] = name, time
    write_book(book_dir, times, names)
    lines = ["varnatek history 1"]
    for day, name, time in ((3, "First", 10000), (4, "Later", 10000), (5, "Third", 10500)):
        lines.append("2026-11-%02dT20:00:00+01:00\t3 INT\t%s\tDNF\t%s\ttyped" % (day, name, time_text(time)))
    open(os.path.join(book_dir, "varnatek.log"), "w").write("\n".join(lines) + "\n")


def write_record_book(book_dir):
    """The record rows named as a new book names them, World record on 1:10.00 on 1 INT (typed in),
    Ayla under it on 1:09.00 and Borek over it; Local record without a time."""
    times = [[0] * SLOTS for _ in range(PLAYERS)]
    names = [b""] * PLAYERS
    names[0], names[1] = b"World record", b"Local record"
    for row, name, time in ((0, b"World record", 7000), (2, b"Ayla", 6900), (3, b"Borek", 7200)):
        names[row], times[row][0] = name, time
    write_book(book_dir, times, names)


RECORD_LINE = "const p = document.querySelector('p.record-rows'); return p ? p.textContent : 'none';"

HELD_BY = """
const row = [...document.querySelectorAll('table.levels tbody tr')].find(r => r.cells[0].textContent === arguments[0]);
return row ? row.cells[2].textContent : 'none';
"""
RANKING_ROWS = """
return [...document.querySelectorAll('table.ranking tbody tr')].map(r => r.cells[0].textContent + ' ' + r.cells[1].textContent);
"""


def ranking(site, level):
    with browser_at(WIDTHS[-1]) as driver:
        driver.get(url_of(os.path.join(site, "index.html")))
        print("held " + driver.execute_script(HELD_BY, level_heading(level - 1)))
        driver.get(url_of(os.path.join(site, "level", "%02d.html" % level)))
        print("records " + driver.execute_script(RECORD_LINE))
        print("\n".join(driver.execute_script(RANKING_ROWS)))


def refresh(site, page, seconds):
    """A page published with --refresh SECONDS reloads itself: a mark set in the page is gone within
    three times SECONDS, while the browser stays on the page."""
    with browser_at(WIDTHS[0]) as driver:
        start = url_of(os.path.join(site, page))
        driver.get(start)
        driver.execute_script("window.reloadMark = 1;")
        deadline = time.monotonic() + 3 * seconds + 5
        while time.monotonic() < deadline:
            time.sleep(0.1)
            try:
                if driver.execute_script("return window.reloadMark === undefined && document.readyState === 'complete'"):
                    if driver.current_url != start:
                        fail("%s reloaded into %s" % (page, driver.current_url))
                    print("reloaded")
                    return
            except Exception:
                pass  # between two loads
        fail("%s did not reload itself within %d s" % (page, 3 * seconds + 5))


# After a scroll of the players' box has come to rest: where its header row
# and levels' column are, and the cells shown cut under them.
COMPARE_AT_REST = """
const box = document.querySelector('.scroll'), b = box.getBoundingClientRect();
const corner = box.querySelector('thead th').getBoundingClientRect();
const level = box.querySelector('tbody th').getBoundingClientRect();
const cut = [...box.querySelectorAll('td, thead th:not(:first-child)')].filter(c => {
  const r = c.getBoundingClientRect();
  const shown = r.right > corner.right + 0.5 && r.left < b.right - 20 && r.bottom > corner.bottom + 0.5 && r.top < b.bottom;
  const isHeader = c.tagName === 'TH';
  return shown && (r.left < corner.right - 0.5 || (!isHeader && r.top < corner.bottom - 0.5));
}).map(c => c.textContent);
return {left: box.scrollLeft, top: box.scrollTop, headerAt: corner.top - b.top, levelAt: level.left - b.left,
        scrollable: box.scrollWidth > box.clientWidth && box.scrollHeight > box.clientHeight, cut: cut.slice(0, 5)};
"""

PRINTED_COMPARE = """
const shown = e => e.getClientRects().length > 0;
const tables = [...document.querySelectorAll('table.printed')].filter(shown);
const page = document.querySelector('main').getBoundingClientRect();
return {screen: [...document.querySelectorAll('.scroll')].filter(shown).length,
        names: tables.flatMap(t => [...t.querySelectorAll('thead th a')].map(a => a.textContent)),
        all: [...document.querySelectorAll('.scroll thead th a')].map(a => a.textContent),
        wide: tables.filter(t => t.getBoundingClientRect().right > page.right + 0.5).length};
"""


def compare(site):
    """compare.html at 360 px: after any scroll the header row and the levels stay in place and no
    cell rests cut under them; on paper (a page about 700 px wide) every player's column is printed,
    in tables that fit the page, and the scrolling box is not."""
    with browser_at(WIDTHS[0]) as driver:
        driver.get(url_of(os.path.join(site, "compare.html")))
        for x, y in ((37, 0), (123, 417), (0, 95), (10000, 10000), (211, 33)):
            driver.execute_script("document.querySelector('.scroll').scrollTo(arguments[0], arguments[1]);", x, y)
            at_rest, previous = None, None
            for _ in range(100):
                time.sleep(0.05)
                at_rest = driver.execute_script(COMPARE_AT_REST)
                if previous and (at_rest["left"], at_rest["top"]) == (previous["left"], previous["top"]):
                    break
                previous = at_rest
            if not at_rest["scrollable"]:
                fail("compare.html does not scroll both ways at %d px" % WIDTHS[0])
            if abs(at_rest["headerAt"]) > 1 or abs(at_rest["levelAt"]) > 1:
                fail("compare.html scrolled to %d,%d: the header row at %.1f, the levels at %.1f" %
                     (x, y, at_rest["headerAt"], at_rest["levelAt"]))
            if at_rest["cut"]:
                fail("compare.html scrolled to %d,%d rests on cut cells: %r" % (x, y, at_rest["cut"]))
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 700, "height": 1000, "deviceScaleFactor": 1, "mobile": False})
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        printed = driver.execute_script(PRINTED_COMPARE)
        if printed["screen"] or printed["wide"] or printed["names"] != printed["all"] or not printed["all"]:
            fail("compare.html on paper: %r" % printed)
        print("compare.html holds at rest and prints %d columns" % len(printed["names"]))


def follow(site, page):
    """Where a browser ends when it opens page: the site's path of the page it shows."""
    with browser_at(WIDTHS[0]) as driver:
        start = url_of(os.path.join(site, page))
        driver.get(start)
        for _ in range(100):
            if driver.current_url != start and driver.execute_script("return document.readyState") == "complete":
                break
            time.sleep(0.05)
        path = urllib.parse.unquote(urllib.parse.urlparse(driver.current_url).path)
        print(os.path.relpath(path, os.path.abspath(site)) + " " + driver.execute_script(
            "return document.querySelector('h1').textContent"))


def shoot(site, doc_dir):
    driver = open_browser()
    try:
        for width, page, picture in ((1280, "index.html", "site-index.png"), (360, "level/04.html", "site-level.png")):
            set_viewport(driver, width)
            driver.get(url_of(os.path.join(site, page)))
            driver.save_screenshot(os.path.join(doc_dir, picture))
            print("wrote " + os.path.join(doc_dir, picture))
    finally:
        driver.quit()


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "history":
        history_rows(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "ranking":
        ranking(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "record-book":
        write_record_book(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "tie-book":
        write_tie_book(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "compare":
        compare(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "refresh":
        refresh(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) == 4 and sys.argv[1] == "follow":
        follow(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "shoot":
        shoot(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "hostile-book":
        write_hostile_book(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "full-book":
        write_full_book(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "empty-row":
        empty_row(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "slowest":
        take_off_slowest(sys.argv[2], int(sys.argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
