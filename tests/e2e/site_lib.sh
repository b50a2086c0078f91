# Shared by the site's tests: the program's publish command, the test driver
# that lays out the imported sample with a history of three days, Debian's
# Python, for which python3-selenium is installed, and site_tool, the browser
# and book tool of tests/e2e/site_browser.py. Sourced after lib.sh.
[ -n "$src" ] || fail "the source directory is needed"
driver=${VARNATEK_PUBLISH_DRIVER:-}
[ -x "$driver" ] || fail "VARNATEK_PUBLISH_DRIVER names no program"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
site_tool() { VARNATEK_BOOK_TOOL=$book_tool_program "$python" "$src/tests/e2e/site_browser.py" "$@"; }

# publish_site [--title TEXT] OUT_DIR BOOK_DIR: the program's own publish
# command, with standard input not a terminal.
publish_site() { "$bin" publish "$@" </dev/null; }

# site_links [--links] SITE_DIR: prints every link of a page in SITE_DIR to
# a file that is not there, and (without --links) every difference between
# the manifest and the files there; fails where there is one.
site_links() { "$python" "$src/tests/e2e/site_links.py" "$@"; }
