"""The site's folder as a browser would find it, read from the disk alone.

    site_links.py SITE_DIR            every link of every page, and the manifest
    site_links.py --links SITE_DIR    every link of every page

Every href and src of every HTML page in SITE_DIR that does not leave the
site must name a regular file that is there, and the manifest must list
exactly the files there (the manifest itself aside). Prints each fault and
exits 1 where there is one.
"""
import html
import os
import re
import sys
import urllib.parse

MANIFEST = "varnatek-site.txt"
# What a publish leaves beside the manifest for the next one.
STATE = "varnatek-site-state.txt"
REPLAY = "varnatek-site-replay.bin"


# The pages are written by one writer, which quotes every attribute with
# double quotes and escapes the quotes within; a link is the value of an
# href or a src, or the address of a refresh.
LINK = re.compile(rb'\s(?:href|src)="([^"]*)"|http-equiv="refresh" content="[^"]*url=([^"]*)"')


def links(page_bytes):
    for match in LINK.finditer(page_bytes):
        yield html.unescape((match.group(1) or match.group(2)).decode("utf-8", "replace"))


def faults(site, with_manifest=True):
    found = []
    present = set()
    for folder, _, files in os.walk(site):
        for name in files:
            path = os.path.relpath(os.path.join(folder, name), site)
            if os.path.isfile(os.path.join(site, path)) and not os.path.islink(os.path.join(site, path)):
                present.add(path)
    for page in sorted(p for p in present if p.endswith(".html")):
        for link in links(open(os.path.join(site, page), "rb").read()):
            parsed = urllib.parse.urlparse(link)
            if parsed.scheme or parsed.netloc or not parsed.path:
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(page), urllib.parse.unquote(parsed.path)))
            if target not in present:
                found.append("%s links to %s, which is not there" % (page, target))
    if not with_manifest:
        return found
    manifest_path = os.path.join(site, MANIFEST)
    if not os.path.isfile(manifest_path):
        return found + ["no manifest"]
    listed = set(open(manifest_path, encoding="utf-8").read().splitlines()[1:])
    for path in sorted(present - listed - {MANIFEST, STATE, REPLAY}):
        found.append("%s is there but not in the manifest" % path)
    for path in sorted(listed - present):
        found.append("the manifest lists %s, which is not there" % path)
    return found


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--links":
        problems = faults(sys.argv[2], with_manifest=False)
    elif len(sys.argv) == 2:
        problems = faults(sys.argv[1])
    else:
        sys.exit(__doc__)
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)
