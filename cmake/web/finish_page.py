#!/usr/bin/env python3
"""Finishes the web page's folder after the link: writes index.html and sw.js from their
templates with this build's version and file sizes, and a gzip copy beside every file that
compresses, for a server that sends precompressed files (scripts/serve_web.py).

Usage: finish_page.py PAGE_DIR WEB_SOURCE_DIR

The version is a digest of everything the page loads, so any change to any file is a new
version, and the service worker's cache of the old one is replaced whole.
"""
import gzip
import hashlib
import json
import os
import sys

# What the loader fetches with a progress bar, in the order it starts them.
LOADED = ["lanerush.js", "lanerush.wasm", "lanerush.data"]
# Besides those, what the page needs to start offline.
CACHED_TOO = ["./", "index.html", "portal.js", "manifest.webmanifest", "icon-32.png", "icon-128.png", "icon-256.png"]
COMPRESSED_KINDS = (".html", ".js", ".wasm", ".data", ".webmanifest")


def version_of(page_dir, template):
    digest = hashlib.sha256(template)
    for name in sorted(set(LOADED + CACHED_TOO) - {"./", "index.html"}):
        with open(os.path.join(page_dir, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read() + b"\0")
    return digest.hexdigest()[:16]


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def finish(page_dir, web_source_dir):
    with open(os.path.join(web_source_dir, "index.html"), "rb") as f:
        index_template = f.read()
    with open(os.path.join(web_source_dir, "sw.js"), "rb") as f:
        worker_template = f.read()
    version = version_of(page_dir, index_template)
    sizes = {name: os.path.getsize(os.path.join(page_dir, name)) for name in LOADED}
    index = index_template.replace(b"@PAGE_VERSION@", version.encode()).replace(
        b"@PAGE_FILES@", json.dumps(sizes, sort_keys=True).encode())
    write_if_changed(os.path.join(page_dir, "index.html"), index)
    worker = worker_template.replace(b"@PAGE_VERSION@", version.encode()).replace(
        b"@PAGE_CACHED@", json.dumps(CACHED_TOO + LOADED).encode())
    write_if_changed(os.path.join(page_dir, "sw.js"), worker)

    for name in sorted(os.listdir(page_dir)):
        path = os.path.join(page_dir, name)
        if name.endswith(".gz") or not name.endswith(COMPRESSED_KINDS):
            continue
        with open(path, "rb") as f:
            data = f.read()
        packed = gzip.compress(data, 9, mtime=0)
        if len(packed) < len(data):
            write_if_changed(path + ".gz", packed)
        elif os.path.exists(path + ".gz"):
            os.remove(path + ".gz")
    # A copy whose original is gone would be served for a file that no longer exists.
    for name in os.listdir(page_dir):
        if name.endswith(".gz") and not os.path.exists(os.path.join(page_dir, name[:-3])):
            os.remove(os.path.join(page_dir, name))
    return version


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    print("page version " + finish(sys.argv[1], sys.argv[2]))
