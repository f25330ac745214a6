#!/usr/bin/env python3
"""Writes a stand-in for the web client's build output: 238 files shaped like the real one.

214 hashed files under /assets/, 7 site icons under /web/, 6 avatars, 5 badges and the six
top-level files, with the real build's mix of kinds and sizes: large minified script bundles and
many small chunks, style sheets, fonts, images, audio and video. Text compresses the way code
does; media, fonts and the like are incompressible noise. The contents are pseudo-random but
fixed, so every run writes the same bytes.

usage: make_asset_tree.py OUT_DIR STAMP_FILE
"""

import hashlib
import itertools
import os
import random
import shutil
import sys

KEYWORDS = ("function return const let var if else for while new this typeof null undefined "
            "true false switch case break continue default throw try catch finally class "
            "extends super import export async await yield void delete instanceof in of").split()
PUNCT = ["(", ")", "{", "}", "[", "]", ";", ",", ".", "=", "===", "!==", "=>", "&&", "||",
         "?", ":", "+", "-", "*", "/", "<", ">", "!", "\n"]
CSS_PROPS = ("display position top left right bottom width height margin padding color "
             "background-color border border-radius font-size font-weight line-height flex "
             "align-items justify-content overflow z-index opacity transform transition "
             "box-shadow cursor gap grid-template-columns text-overflow white-space").split()
CSS_VALUES = ("0 1px 2px 4px 8px 12px 16px 24px 100% auto none flex block inline-block "
              "absolute relative center hidden pointer ellipsis nowrap var(--background-primary) "
              "var(--text-normal) var(--interactive-hover) rgba(0,0,0,.2) #fff #36393f #5865f2 "
              "translateX(-50%) ease-in-out .2s 1 600 500 bold").split()


def rng_for(path):
    return random.Random(int.from_bytes(hashlib.sha256(path.encode()).digest()[:8], "little"))


def identifiers(rng, n):
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$"
    out = []
    for _ in range(n):
        length = rng.choice((1, 1, 2, 2, 3, 5, 8, 12))
        out.append("".join(rng.choice(letters) for _ in range(length)))
    return out


def script(rng, size):
    # Minified bundles repeat themselves, but a large bundle holds more distinct code than a
    # small one: statement shapes in proportion to the size, used with a skewed frequency and
    # now and then varied by a fresh name.
    pool = identifiers(rng, 3000)
    strings = ['"' + " ".join(rng.choices(pool, k=rng.randint(1, 6))) + '"' for _ in range(400)]
    numbers = [str(rng.randint(0, 100000)) for _ in range(300)]
    vocab = KEYWORDS * 6 + PUNCT * 20 + pool + strings + numbers
    weights = [8] * (len(KEYWORDS) * 6) + [10] * (len(PUNCT) * 20) + [3] * len(pool) + \
              [2] * len(strings) + [1] * len(numbers)
    cumulative = list(itertools.accumulate(weights))
    statements = ["".join(rng.choices(vocab, cum_weights=cumulative, k=rng.randint(6, 40)))
                  for _ in range(max(300, size // 250))]
    frequency = list(itertools.accumulate(1.0 / (rank + 1) for rank in range(len(statements))))
    parts = []
    total = 0
    while total < size:
        chosen = rng.choices(statements, cum_weights=frequency, k=512)
        for i in range(len(chosen)):
            if rng.random() < 0.3:
                chosen[i] += rng.choice(pool) + rng.choice(PUNCT)
        chunk = "".join(chosen)
        parts.append(chunk)
        total += len(chunk)
    return "".join(parts).encode()[:size]


def style(rng, size):
    pool = identifiers(rng, 800)
    out = []
    total = 0
    while total < size:
        selector = "." + rng.choice(pool) + "_" + format(rng.getrandbits(24), "06x")
        decls = ";".join(rng.choice(CSS_PROPS) + ":" + rng.choice(CSS_VALUES)
                         for _ in range(rng.randint(1, 7)))
        rule = selector + "{" + decls + "}"
        out.append(rule)
        total += len(rule)
    return "".join(out).encode()[:size]


def svg(rng, size):
    head = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none">'
    body = []
    total = len(head)
    while total < size:
        d = " ".join("%s%.2f,%.2f" % (rng.choice("MLCQZ"), rng.uniform(0, 24), rng.uniform(0, 24))
                     for _ in range(rng.randint(4, 20)))
        element = '<path fill="#%06x" d="%s"/>' % (rng.getrandbits(24), d)
        body.append(element)
        total += len(element)
    return (head + "".join(body) + "</svg>").encode()


def noise(rng, size, magic=b""):
    return magic + rng.randbytes(max(0, size - len(magic)))


def font(rng, size):
    # A TrueType file: compressible tables beside glyph outlines that look like noise.
    structured = bytes(rng.choice((0, 0, 0, 1, 2, 255)) for _ in range(size // 3))
    return (b"\x00\x01\x00\x00" + structured + rng.randbytes(size))[:size]


def wasm(rng, size):
    code = bytes(rng.choice((0x20, 0x21, 0x41, 0x6a, 0x28, 0x36, 0x0b, 0x10, 0x00, 0x01))
                 for _ in range(size // 2))
    return (b"\x00asm\x01\x00\x00\x00" + code + rng.randbytes(size))[:size]


def hex_name(rng, used):
    while True:
        name = format(rng.getrandbits(64), "016x")
        if name not in used:
            used.add(name)
            return name


def plan():
    """(relative path, kind, size) for all 238 files."""
    rng = random.Random(20240521)
    used = set()
    files = []

    def hashed(ext, kind, sizes):
        for size in sizes:
            files.append(("assets/%s.%s" % (hex_name(rng, used), ext), kind, size))

    # 87 hashed scripts (the 88th is /sw.js): two large bundles, a few mid-sized, many chunks.
    hashed("js", "js", [6_600_000, 3_400_000, 1_100_000, 760_000, 520_000, 380_000] +
           [rng.randint(2_000, 190_000) for _ in range(81)])
    hashed("css", "css", [420_000, 180_000] + [rng.randint(600, 40_000) for _ in range(41)])
    hashed("woff", "noise", [rng.randint(10_000, 50_000) for _ in range(20)])
    hashed("woff2", "noise", [rng.randint(8_000, 40_000) for _ in range(20)])
    hashed("ttf", "font", [rng.randint(20_000, 120_000) for _ in range(20)])
    hashed("png", "png", [rng.randint(2_000, 90_000) for _ in range(4)])
    hashed("mp3", "noise", [rng.randint(5_000, 60_000) for _ in range(16)])
    hashed("svg", "svg", [34_000])
    hashed("wasm", "wasm", [1_200_000])
    hashed("mp4", "noise", [600_000])
    hashed("webm", "noise", [300_000])

    for name, size in (("favicon-16x16.png", 700), ("favicon-32x32.png", 1_500),
                       ("apple-touch-icon.png", 9_000), ("android-chrome-192x192.png", 11_000),
                       ("android-chrome-512x512.png", 38_000), ("mstile-150x150.png", 6_000),
                       ("safari-pinned-tab.png", 3_000)):
        files.append(("web/" + name, "png", size))
    for i in range(6):
        files.append(("avatars/%d.png" % i, "png", rng.randint(3_000, 12_000)))
    for name in ("staff", "partner", "hypesquad", "early-supporter", "bug-hunter"):
        files.append(("badges/%s.svg" % name, "svg", rng.randint(900, 4_000)))
    files += [("index.html", "html", 0), ("manifest.json", "manifest", 0),
              ("version.json", "version", 0), ("robots.txt", "robots", 0),
              ("browserconfig.xml", "browserconfig", 0), ("sw.js", "js", 6_500)]
    return files


def contents(path, kind, size, scripts, styles):
    rng = rng_for(path)
    if kind == "js":
        return script(rng, size)
    if kind == "css":
        return style(rng, size)
    if kind == "svg":
        return svg(rng, size)
    if kind == "noise":
        return noise(rng, size)
    if kind == "png":
        return noise(rng, size, b"\x89PNG\r\n\x1a\n")
    if kind == "font":
        return font(rng, size)
    if kind == "wasm":
        return wasm(rng, size)
    if kind == "html":
        tags = "".join('<script src="/%s" defer></script>' % s for s in scripts[:4])
        links = "".join('<link rel="stylesheet" href="/%s">' % s for s in styles[:2])
        return ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Tovra</title>'
                '<meta name="viewport" content="width=device-width, initial-scale=1">'
                '<link rel="manifest" href="/manifest.json">%s%s</head><body>'
                '<div id="app-mount"></div></body></html>\n' % (links, tags)).encode()
    if kind == "manifest":
        return (b'{"name":"Tovra","short_name":"Tovra","start_url":"/channels/@me",'
                b'"display":"standalone","background_color":"#36393f","theme_color":"#5865f2",'
                b'"icons":[{"src":"/web/android-chrome-192x192.png","sizes":"192x192"},'
                b'{"src":"/web/android-chrome-512x512.png","sizes":"512x512"}]}\n')
    if kind == "version":
        return b'{"version":"3f9c2a1","built":"2024-05-21T09:14:02Z"}\n'
    if kind == "robots":
        return b"User-agent: *\nDisallow: /\n"
    if kind == "browserconfig":
        return (b'<?xml version="1.0" encoding="utf-8"?><browserconfig><msapplication><tile>'
                b'<square150x150logo src="/web/mstile-150x150.png"/><TileColor>#5865f2'
                b'</TileColor></tile></msapplication></browserconfig>\n')
    raise ValueError(kind)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, stamp = sys.argv[1], sys.argv[2]
    if os.path.isdir(out):
        shutil.rmtree(out)
    files = plan()
    assert len(files) == 238, len(files)
    scripts = [p for p, _, _ in files if p.endswith(".js")]
    styles = [p for p, _, _ in files if p.endswith(".css")]
    for path, kind, size in files:
        full = os.path.join(out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(contents(path, kind, size, scripts, styles))
    with open(stamp, "w") as f:
        f.write("%d files\n" % len(files))


if __name__ == "__main__":
    main()
