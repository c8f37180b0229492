#!/usr/bin/env python3
"""Writes the page's site: its files named by a hash of their bytes, their gzip copies, and index.html.

A browser keeps what it has downloaded; a file whose name is a hash of its bytes never changes under
that name, so the server lets browsers keep it for good (tools/web/serve.py), and a new build reaches
them through new names. Only index.html, which names the files of its build, is asked for again on
every visit. The program (mixstage.js, mixstage.wasm) and the packed content (content.js, the loader
that knows where each file sits in content.data) keep their names inside the page: the page's
Module.locateFile maps them to the hashed ones.

The old build's hashed files are removed once the new index.html is in place.

  publish.py --inputs DIR --page index.html --out DIR
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import sys

# The files the build makes, as the program and the content loader name them.
FILES = ("mixstage.js", "mixstage.wasm", "content.js", "content.data")
# 64 bits of the hash: far from any chance collision between two builds.
HASH_DIGITS = 16
# What this script writes (or older builds wrote, unhashed) and so may remove.
OURS = re.compile(r"^(mixstage|content)(\.[0-9a-f]{%d})?\.(js|wasm|data)(\.gz)?$" % HASH_DIGITS)
# The line of the page that receives the map of names.
PLACEHOLDER = "var mixstageFiles = {};"
MANIFEST = "files.json"


class PublishError(Exception):
    pass


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:HASH_DIGITS], ext)


def write_atomically(path, data):
    """A browser asking while the build writes sees the old file or the new one, never half of one."""
    partial = path + ".partial"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)


def page_text(template, names):
    if template.count(PLACEHOLDER) != 1:
        raise PublishError("the page must hold the line '%s' once" % PLACEHOLDER)
    text = template.replace(PLACEHOLDER, "var mixstageFiles = %s;" % json.dumps(names, sort_keys=True))
    for script in ("content.js", "mixstage.js"):
        tag = '<script src="%s"></script>' % script
        if text.count(tag) != 1:
            raise PublishError("the page must load %s once (%s)" % (script, tag))
        text = text.replace(tag, '<script src="%s"></script>' % names[script])
    return text


def publish(inputs, page, out):
    try:
        with open(page, encoding="utf-8") as f:
            template = f.read()
    except OSError as e:
        raise PublishError("cannot read the page %s: %s" % (page, e.strerror))
    blobs = {}
    for name in FILES:
        path = os.path.join(inputs, name)
        try:
            with open(path, "rb") as f:
                blobs[name] = f.read()
        except OSError as e:
            raise PublishError("cannot read %s: %s" % (path, e.strerror))
        if not blobs[name]:
            raise PublishError("%s is empty" % path)
    names = {name: hashed_name(name, data) for name, data in blobs.items()}
    text = page_text(template, names)

    os.makedirs(out, exist_ok=True)
    for name, data in blobs.items():
        target = os.path.join(out, names[name])
        # The same name holds the same bytes: an unchanged file is neither written nor compressed again.
        if not os.path.isfile(target) or os.path.getsize(target) != len(data):
            write_atomically(target, data)
        if not os.path.isfile(target + ".gz"):
            write_atomically(target + ".gz", gzip.compress(data, compresslevel=6, mtime=0))
    write_atomically(os.path.join(out, MANIFEST), (json.dumps(names, indent=1, sort_keys=True) + "\n").encode())
    # Last: until now the old page, naming the old files, is served whole.
    write_atomically(os.path.join(out, "index.html"), text.encode("utf-8"))

    keep = set(names.values()) | {n + ".gz" for n in names.values()}
    for entry in os.listdir(out):
        if OURS.match(entry) and entry not in keep:
            os.remove(os.path.join(out, entry))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inputs", required=True, help="the folder holding %s" % ", ".join(FILES))
    parser.add_argument("--page", required=True, help="the page's template (src/app/web/index.html)")
    parser.add_argument("--out", required=True, help="the site's folder (build/web)")
    args = parser.parse_args()
    try:
        names = publish(args.inputs, args.page, args.out)
    except PublishError as e:
        sys.exit("publish: %s" % e)
    print("publish: %s" % ", ".join(names[n] for n in FILES))


if __name__ == "__main__":
    main()
