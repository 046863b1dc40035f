#!/usr/bin/env python3
"""Grows every place of the service's replies and walks each through the window.

For each reply kind, the stand-in's own (sound) reply is fetched with `qv_reply_walk --sound`, then
written again with one place grown, within the client's 16 MiB cap on a reply:
  - each list (every array path found by walking the reply): by repeating its last entry, and
    once with empty objects `{}`, to the cap;
  - each text (every string path): to 1 MB of words;
  - nesting: 1,000 arrays deep in a member no reader knows.
A job's event stream (job-events) grows by its frames: a progress frame repeated before the final
one to the cap, each list and text of a frame to just under the reader's 1 MiB bound on a frame
and once past it (where the stream must end in one plain sentence), and nesting in a frame.
A finished job's snapshot carries the report inline: only the snapshot's own places are grown here,
the report's are the report sweep's (tools/report-walk). The deep analysis is streamed text: its text is grown to 1 MB with and without line breaks.
Those are the "grow" family: one place at a time. The other families see what growing one place
cannot:
  - product: every list of a reply grown at once (each list x10, x100, and as far as the cap
    allows), and the joins the readers make, a list read per entry of another (candidates x their
    sample lines, threads, reads x their fields, claims x citations, memories, frames x their
    lists): each list with a list inside its entries grown together, and each list grown with
    every text of its entries long;
  - content: every text, one at a time and all at once, as a run of 100,000 characters without a
    space alternating a Latin and a Hebrew letter, as line feeds, as combining marks, as emoji
    joined by zero-width joiners, and as control characters (the deep analysis: its text so);
  - order: every list of time stamps, dates or positions at 10,000 entries, in order (for
    comparison), reversed, shuffled (seeded), zigzagging between its ends, and all equal;
  - number: every number, one at a time and all at once, at 1e308, -1e308, -0, 2^63 and negative;
  - key: every object (each shape once) given up to 200 keys more, as many as its reply (or frame)
    holds, each 10,000 letters of one content kind (as above), all sharing their beginning and told
    apart by a number at their end, each with the object's smallest value;
  - rows: a 15 MB deep analysis without a space, one of 15,000,000 line feeds (waited for up to
    20 minutes: a line at a time they are 15 million HTTP chunks) and one of 1,666,666 lines that may
    each hold the error mark, a report chat of 2,000 turns with one more question asked (the cost of
    each of the last few questions is printed), and a chat grown to 10,000 turns a question at a time
    with its panel open, the reader at its end or at its top (the slowest question of each tenth of
    the growth is printed, with the memory in use at half and at the end).
The conversations kind is a job waiting for the user to pick one conversation of an export.
The export kind is the account's data export, which the client never reads but saves as it came: it
grows in size alone (its list of reads repeated to 1, 16, 64 and 128 MB and to the client's 256 MiB cap
on a large reply), and each row is fetched by the account page's "Export my data", written to a file
and compared with what was served.

Every row is received as the app receives it: `qv_reply_walk` serves the file from the stand-in
service over loopback HTTP to the app's own client, in the pieces of a delivery mode: whole (one
write), in 100-byte frames, or a line at a time. The modes that change what the client does run
per kind (`--deliveries auto`, the default): the streamed replies (deep-analysis, job-events) are
read piece by piece as they arrive, so each runs in all three; every other reply is read whole
before anything decodes it, so only whole and frames run (frames: a body gathered from thousands
of small reads); a line at a time is the same as whole for them, a reply of JSON being one line.
`--deliveries whole,frames,lines` runs every kind in the modes named.
Each file is walked by `qv_reply_walk` in a process of its own (so each row's peak is its own),
several at once: the sound replies' own rows first (every other row's peak is weighed against
its sample's), then one table row per grown place and mode, then a summary of rows run and held
per kind and delivery mode, naming each row over.

  tools/reply-walk/sweep.py BUILD_DIR [--jobs N] [--kinds a,b] [--families a,b] [--match RE]
                            [--per-family N] [--out DIR] [--text-size BYTES] [--tsv FILE]
                            [--deliveries auto|whole,frames,lines]

A row holds when its cost is in proportion to the reply: its peak above the peak of the sample's
own row (the sound reply, same kind and mode) stays within 128 MiB or within 50 times the bytes the
row adds to the sample, whichever is more, and the window's thread is never busy over 300 ms of
its own CPU time at once (each question of a long chat included); "view" tells apart the view's
own cost (the longest stretch after the reply was read) from the fetch and read of the reply on
the window's thread. The machine is shared: rerun a row that is over on its own before calling it
real (--match with --jobs 1).
"""

import argparse
import concurrent.futures
import collections
import datetime
import json
import math
import os
import random
import re
import subprocess
import sys
import tempfile

KINDS = ["account", "reads", "job", "who-is-who", "conversations", "ask", "chat", "deep-analysis", "memory-lane",
         "pre-report"]
FAMILIES = ["grow", "product", "content", "order", "number", "key", "rows"]
CAP = 16 * 1024 * 1024
# What a grown reply stays under: the cap less room for the rest of the reply and for rounding.
ROOM = 64 * 1024
TEXT = 1_000_000
DEPTH = 1000
# A row's peak above its sample's: within this, or within PEAK_TIMES the bytes it adds.
PEAK_ROOM = 128 * 1024 * 1024
PEAK_TIMES = 50
BUSY_MS = 300
DELIVERIES = ["whole", "frames", "lines"]
STREAMED = {"deep-analysis", "job-events"}


def deliveries_of(kind, chosen):
    if chosen != "auto":
        return chosen.split(",")
    return DELIVERIES if kind in STREAMED else ["whole", "frames"]

UNKNOWN = "qv_sweep_unknown"
# A job's event stream: its frames are what grows. The client's frame reader keeps at most 1 MiB
# (in UTF-16 code units) of a frame that has not closed, and ends the stream with a decoding failure
# past that; a place of a frame is grown to just under it, and once past it.
KINDS = KINDS + ["job-events"]
KINDS = KINDS + ["export"]
FRAME = 1024 * 1024
FRAME_ROOM = 4 * 1024
SETTLING = {"completed", "failed", "awaiting_participants", "awaitingParticipants"}


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def places(value, path=()):
    """Every list and text of a reply as (kind, path), each shape once: an array's entries all
    share the path of its last one, where a place is grown."""
    seen = set()
    out = []

    def walk(node, at, shape):
        if isinstance(node, list):
            if shape not in seen:
                seen.add(shape)
                out.append(("list", at))
            if node:
                walk(node[-1], at + (len(node) - 1,), shape + ("*",))
        elif isinstance(node, dict):
            for key, child in node.items():
                walk(child, at + (key,), shape + (key,))
        elif isinstance(node, str):
            if shape not in seen:
                seen.add(shape)
                out.append(("text", at))

    walk(value, path, ())
    return out


def show(path):
    text = ""
    for part in path:
        text += "[]" if isinstance(part, int) else ("." if text else "") + part
    return text or "(root)"


def at(value, path):
    for part in path:
        value = value[part]
    return value


def grow_list(reply, path, entry):
    grown = json.loads(compact(reply))
    target = at(grown, path)
    base = len(compact(grown).encode())
    size = len(compact(entry).encode()) + 1
    count = max(0, (CAP - ROOM - base) // size)
    target.extend([entry] * count)
    return compact(grown).encode()


def grow_text(reply, path, unbroken=False):
    grown = json.loads(compact(reply))
    parent = at(grown, path[:-1])
    filler = ("x" * TEXT) if unbroken else ("word " * (TEXT // 5))
    parent[path[-1]] = (parent[path[-1]] + " " + filler)[:TEXT]
    return compact(grown).encode()


def grow_depth(reply):
    body = compact(reply).encode()
    nested = b"[" * DEPTH + b"]" * DEPTH
    if isinstance(reply, dict) and reply:
        return body[:-1] + b',"' + UNKNOWN.encode() + b'":' + nested + b"}"
    if isinstance(reply, dict):
        return b'{"' + UNKNOWN.encode() + b'":' + nested + b"}"
    return None


def frames_of(body):
    """The JSON data of each frame of an event stream, in order; frames without data drop out."""
    out = []
    for frame in body.decode("utf-8").replace("\r\n", "\n").split("\n\n"):
        data = "\n".join(line[5:].lstrip(" ") for line in frame.split("\n") if line.startswith("data:"))
        if data:
            out.append(json.loads(data))
    return out


def stream_of(frames):
    return b"".join(b"data: " + compact(frame).encode() + b"\n\n" for frame in frames)


def progress_frame(frames):
    """The stream's own progress frame, or one made of the final frame's progress members as the
    service sends while the job runs, when the stream has none (a job already waiting says so at once)."""
    for frame in frames:
        if frame.get("status") not in SETTLING:
            return frame
    last = frames[-1]
    made = {key: last[key] for key in ("jobId", "progressPercentage", "messageCount", "totalMessages") if key in last}
    made.update({"status": "processing", "stage": "parsing", "progressMessage": "Counting the messages"})
    return made


def grow_frame_list(frame, path, entry, past):
    grown = json.loads(compact(frame))
    target = at(grown, path)
    size = len(compact(entry).encode()) + 1
    limit = FRAME + 64 * 1024 if past else FRAME - FRAME_ROOM
    count = max(0, (limit - len(compact(grown).encode())) // size)
    target.extend([entry] * count)
    return grown


def grow_frame_text(frame, path, past):
    grown = json.loads(compact(frame))
    parent = at(grown, path[:-1])
    length = FRAME + 64 * 1024 if past else FRAME - FRAME_ROOM - len(compact(grown).encode())
    parent[path[-1]] = (parent[path[-1]] + " " + "word " * (length // 5 + 1))[:length]
    return grown


def event_variants(body):
    """(place, how, bytes) for each grown event stream: the frames to the 16 MiB cap, each list and
    text of each frame to just under the frame bound and past it, nesting in an unknown member."""
    frames = frames_of(body)
    if not frames:
        return []
    progress = progress_frame(frames)
    out = []

    def many():
        one = len(stream_of([progress]))
        rest = stream_of(frames)
        return stream_of([progress]) * max(0, (CAP - ROOM - len(rest)) // one) + rest

    out.append(("(frames)", "progress frames to 16 MiB, then final", many))
    # A made-up progress frame is grown in a stream of its own that ends before the final word, so
    # that the sheet shows it as the job's progress.
    grown_in = [(frames, number, frame) for number, frame in enumerate(frames)]
    if progress not in frames:
        grown_in.insert(0, ([progress], 0, progress))
    seen = set()
    for stream, number, frame in grown_in:
        status = frame.get("status")
        for what, path in places(frame):
            if (status, what, path) in seen:
                continue
            seen.add((status, what, path))
            name = f"{status}:{show(path)}"

            def replaced(grown, n=number, st=stream):
                return stream_of(st[:n] + [grown] + st[n + 1:])

            if what == "list":
                items = at(frame, path)
                if items:
                    out.append((name, "list to under 1 MiB, last repeated",
                                lambda p=path, e=items[-1], f=frame, r=replaced: r(grow_frame_list(f, p, e, False))))
                out.append((name, "list to under 1 MiB of {}",
                            lambda p=path, f=frame, r=replaced: r(grow_frame_list(f, p, {}, False))))
                out.append((name, "list past 1 MiB (must fail plainly)",
                            lambda p=path, e=(items[-1] if items else {}), f=frame, r=replaced:
                            r(grow_frame_list(f, p, e, True))))
            else:
                out.append((name, "text to under 1 MiB",
                            lambda p=path, f=frame, r=replaced: r(grow_frame_text(f, p, False))))
                out.append((name, "text past 1 MiB (must fail plainly)",
                            lambda p=path, f=frame, r=replaced: r(grow_frame_text(f, p, True))))
    last = compact(frames[-1]).encode()
    nested = last[:-1] + b',"' + UNKNOWN.encode() + b'":' + b"[" * DEPTH + b"]" * DEPTH + b"}"
    deep = b"".join(b"data: " + compact(frame).encode() + b"\n\n" for frame in frames[:-1]) + b"data: " + nested + b"\n\n"
    out.append((UNKNOWN, "nesting 1,000 deep in the final frame", lambda d=deep: d))
    return out


def events_verdict(row, how, whole, view):
    """A frame past the reader's bound must end the stream with one plain sentence, shown."""
    if "past 1 MiB" not in how or "error" in row:
        return whole, view
    sentence = row["outcome"].partition("failed: ")[2]
    plain = sentence.endswith(".") and sentence.count(". ") == 0 and 0 < len(sentence) <= 160
    return (whole if plain else "failed"), (view if plain else "failed")


# The data export: saved, never read, so it grows in size alone, up to the client's cap on a large reply.
EXPORT_CAP = 256 * 1024 * 1024
EXPORT_SIZES = [1_000_000, 16_000_000, 64_000_000, 128_000_000, EXPORT_CAP - ROOM]


def grown_export(reply, size):
    """The export with its last read repeated until the whole is about `size` bytes."""
    grown = json.loads(compact(reply))
    reads = grown.get("jobs") or [{}]
    entry = compact(reads[-1]).encode()
    grown["jobs"] = []
    head, _, tail = compact(grown).encode().partition(b'"jobs":[]')
    listed = b",".join(compact(read).encode() for read in reads)
    count = max(0, (size - len(head) - len(tail) - len(listed) - 10) // (len(entry) + 1))
    return head + b'"jobs":[' + listed + b"," * bool(count) + b",".join([entry] * count) + b"]" + tail


def export_variants(body):
    reply = json.loads(body)
    return [("(size)", f"export of {size / 1e6:g} MB, saved", lambda s=size: grown_export(reply, s))
            for size in EXPORT_SIZES]


def variants(kind, body):
    """(place, how, bytes) for each grown reply of a kind."""
    if kind == "export":
        return export_variants(body)
    if kind == "job-events":
        return event_variants(body)
    if kind == "deep-analysis":
        text = body.decode("utf-8", "replace")
        words = (text + "\n\n" + "word " * (TEXT // 5))[:TEXT]
        lines = (text + "\n\n" + "\n".join(["a line of analysis text"] * (TEXT // 24)))[:TEXT]
        size = f"{TEXT / 1e6:g} MB"
        # Made when walked: a reply given as bytes is taken for the sound one.
        return [
            ("(text)", f"text to {size}, no line break", lambda t=words: t.encode()),
            ("(text)", f"text to {size}, short lines", lambda t=lines: t.encode()),
            ("(text)", f"text to {size} unbroken", lambda t=(text + "x" * TEXT)[:TEXT]: t.encode()),
        ]
    reply = json.loads(body)
    out = []
    for what, path in places(reply):
        # A finished job's snapshot carries its report inline; the report's own sweep grows that.
        if kind == "job" and path[:1] == ("results",) and len(path) > 1:
            continue
        if what == "list":
            items = at(reply, path)
            if items:
                out.append((show(path), "list to 16 MiB, last entry repeated", lambda p=path, e=items[-1]: grow_list(reply, p, e)))
            out.append((show(path), "list to 16 MiB of {}", lambda p=path: grow_list(reply, p, {})))
        else:
            out.append((show(path), f"text to {TEXT / 1e6:g} MB", lambda p=path: grow_text(reply, p)))
    depth = grow_depth(reply)
    if depth is not None:
        out.append((UNKNOWN, "nesting 1,000 deep", lambda d=depth: d))
    return out


# ---- The families beyond one place at a time -------------------------------------------------

RUN = 100_000  # characters of a content run
SEED = 56
ORDER_COUNT = 10_000
FACTORS = (10, 100)
JOIN_TEXT = 1_000  # characters of each text of a list's entries, grown with the list
DEEP_UNBROKEN = 15_000_000
DEEP_FEEDS = 15_000_000
# Sent a line at a time they are 15 million HTTP chunks, and the client's HTTP thread takes each
# chunk's framing a byte at a time (some 30,000 chunks a second here): they are waited for this long.
DEEP_FEEDS_READ_S = 1200
CHAT_TURNS = 2_000
NUMBERS = [("1e308", 1e308), ("-1e308", -1e308), ("-0", -0.0), ("2^63", 2 ** 63), ("negative", None)]
TIME_KEY = re.compile(r"(^|_)(ts|ts_ms|at|time|date|day|index|position|order|rank|step)$|"
                      r"(Ts|At|Time|Date|Day|Index|Position|Order|Rank|Ms)$|^(created|completed|start|end|first|last)",
                      re.IGNORECASE)
ID_KEY = re.compile(r"(^|_)(id|name|title)$|(Id|Name|Title)$", re.IGNORECASE)
ISO_DAY = re.compile(r"^\d{4}-\d{2}-\d{2}$")
ISO_TIME = re.compile(r"^\d{4}-\d{2}-\d{2}T")

HEBREW = "\u05d0\u05d1\u05d2\u05d3\u05d4\u05d5\u05d6\u05d7"
LATIN = "abcdefgh"
CONTROLS = "".join(chr(c) for c in list(range(1, 32)) + [0x7f] + list(range(0x80, 0xa0)) if c != 10)


def content_run(what, length):
    """A run of `length` characters (code points) without a space."""
    if what == "bidi":
        unit = "".join(LATIN[i] + HEBREW[i] for i in range(len(LATIN)))
    elif what == "line feeds":
        unit = "a\n"
    elif what == "combining":
        unit = "e" + "".join(chr(0x300 + i) for i in range(7))
    elif what == "zwj emoji":
        unit = "\U0001F469\u200d\U0001F467\u200d\U0001F466\u200d\U0001F468\u200d"
    else:  # control characters
        unit = CONTROLS
    return (unit * (length // len(unit) + 1))[:length]


CONTENTS = ["bidi", "line feeds", "combining", "zwj emoji", "control"]


def leaves(node, at=()):
    """Every (path, value) of a reply's texts and numbers, every entry of every list."""
    if isinstance(node, list):
        for i, child in enumerate(node):
            yield from leaves(child, at + (i,))
    elif isinstance(node, dict):
        for key, child in node.items():
            yield from leaves(child, at + (key,))
    elif isinstance(node, str) or (isinstance(node, (int, float)) and not isinstance(node, bool)):
        yield at, node


def shape_places(value, wanted):
    """Every node of a reply that `wanted` takes, as a path, each shape once (the last entry of a list),
    in the order a reader meets them."""
    seen = set()
    out = []

    def walk(node, at, shape):
        if wanted(node) and shape not in seen:
            seen.add(shape)
            out.append(at)
        if isinstance(node, list):
            if node:
                walk(node[-1], at + (len(node) - 1,), shape + ("*",))
        elif isinstance(node, dict):
            for key, child in node.items():
                walk(child, at + (key,), shape + (key,))

    walk(value, (), ())
    return out


def number_places(value):
    """Every number of a reply as a path, each shape once."""
    return shape_places(value, lambda node: isinstance(node, (int, float)) and not isinstance(node, bool))


def copy(value):
    return json.loads(compact(value))


def set_at(value, path, new):
    parent = at(value, path[:-1])
    parent[path[-1]] = new
    return value


def number_value(name, old):
    if name == "negative":
        return -abs(old) if old else -1
    return dict(NUMBERS)[name]


def distinct(entry, k):
    """An entry repeated for the k-th time, its ids and names told apart, so that no reader folds
    the copies into one."""
    if k == 0:
        return entry
    if isinstance(entry, dict):
        return {key: (f"{child}~{k}" if isinstance(child, str) and ID_KEY.search(key) else distinct(child, k))
                for key, child in entry.items()}
    if isinstance(entry, list):
        return [distinct(child, k) for child in entry]
    return entry


def scaled(node, factor, grows=lambda path: True, at_path=()):
    """`node` with each list that `grows` names repeated `factor` times (its own lists too)."""
    if isinstance(node, list):
        inner = [scaled(child, factor, grows, at_path + ("*",)) for child in node]
        if not grows(at_path):
            return inner
        return [distinct(child, k) for k in range(factor) for child in inner]
    if isinstance(node, dict):
        return {key: scaled(child, factor, grows, at_path + (key,)) for key, child in node.items()}
    return node


def shape_of(path):
    return tuple("*" if isinstance(part, int) else part for part in path)


def as_far_as(make, budget, top=1_000_000):
    """The largest factor (from 1 to `top`) whose grown value stays within `budget` bytes, found
    without building many values near the budget: sizes are measured while they stay small, the
    factor for the budget is foretold from the last two (a size grows as a power of the factor when
    lists inside lists grow), then built and walked down until it fits."""
    sizes = {1: len(make(1))}
    factor = 1
    while factor < top and sizes[factor] < budget / 8:
        factor = min(top, factor * 2)
        sizes[factor] = len(make(factor))
    if sizes[factor] <= budget and (factor == top or factor == 1 and sizes[1] >= budget / 8):
        return factor
    if sizes[factor] > budget and factor == 1:
        return 1
    small = max(f for f in sizes if f < factor) if len(sizes) > 1 else 1
    base = sizes[1] if small != 1 else 0
    grown_small, grown_large = max(1, sizes[small] - base), max(1, sizes[factor] - base)
    power = max(1.0, math.log(grown_large / grown_small) / math.log(factor / small)) if factor > small else 1.0
    guess = int(factor * ((budget - base) / grown_large) ** (1 / power))
    guess = max(1, min(top, guess))
    while guess > 1 and len(make(guess)) > budget:
        guess = max(1, int(guess * 0.95) if guess > 20 else guess - 1)
    return guess


def list_shapes(value):
    """The shape of every non-empty list of a reply, outermost first."""
    out = []
    for what, path in places(value):
        if what == "list" and at(value, path):
            out.append(shape_of(path))
    return out


def product_variants(value, budget, encode):
    """(place, how, make) for every list grown at once and for each join grown together."""
    out = []
    lists = list_shapes(value)
    if not lists:
        return out

    def grown(factor, shapes):
        return encode(scaled(value, factor, lambda p: p in shapes))

    def rows_for(place, shapes):
        for factor in FACTORS:
            out.append((place, f"x{factor}", lambda f=factor, sh=shapes: grown(f, sh)))

        def far(sh=shapes):
            factor = as_far_as(lambda f: grown(f, sh), budget)
            return grown(factor, sh)

        out.append((place, "as far as the cap allows", far))

    rows_for("(every list)", set(lists))
    # Joins: a list read per entry of another.
    for outer in lists:
        for inner in lists:
            if inner != outer and inner[:len(outer) + 1] == outer + ("*",):
                rows_for(f"{show(outer)} x {show(inner)[len(show(outer)):] or '[]'}", {outer, inner})
        # A list with every text of its entries long: the reader reads each entry's fields.
        texts = [path for path, leaf in leaves(value) if isinstance(leaf, str)
                 and shape_of(path)[:len(outer) + 1] == outer + ("*",)]
        if texts:
            def long_fields(factor, o=outer):
                grown_value = scaled(value, factor, lambda p: p == o)
                for path, leaf in list(leaves(grown_value)):
                    if isinstance(leaf, str) and shape_of(path)[:len(o) + 1] == o + ("*",):
                        set_at(grown_value, path, (leaf + " " + "word " * (JOIN_TEXT // 5))[:JOIN_TEXT])
                return encode(grown_value)

            out.append((f"{show(outer)} x fields", f"texts to {JOIN_TEXT:,} characters, list to the cap",
                        lambda lf=long_fields: lf(as_far_as(lf, budget))))
    return out


def content_variants(value, budget, encode):
    """(place, how, make) for each text as each content, one at a time, then all texts at once."""
    out = []
    for what, path in places(value):
        if what != "text":
            continue
        for content in CONTENTS:
            out.append((show(path), f"{content} run of {RUN:,}",
                        lambda p=path, c=content: encode(set_at(copy(value), p, content_run(c, RUN)))))
    strings = [path for path, leaf in leaves(value) if isinstance(leaf, str)]
    if strings:
        for content in CONTENTS:
            def every(length, c=content):
                grown_value = copy(value)
                for path in strings:
                    set_at(grown_value, path, content_run(c, length))
                return encode(grown_value)

            def make(c=content, e=every):
                if len(e(RUN)) <= budget:
                    return e(RUN)
                return e(as_far_as(e, budget, RUN))

            out.append(("(every text)", f"{content} runs, to {RUN:,} or the cap", make))
    return out


def sequence(first, last, count):
    if count == 1:
        return [first]
    return [first + (last - first) * i / (count - 1) for i in range(count)]


def arranged(values, how):
    if how == "in order":
        return values
    if how == "reversed":
        return values[::-1]
    if how == "shuffled":
        out = list(values)
        random.Random(SEED).shuffle(out)
        return out
    if how == "zigzag":
        out = []
        low, high = 0, len(values) - 1
        while low <= high:
            out.append(values[low])
            if low != high:
                out.append(values[high])
            low, high = low + 1, high - 1
        return out
    return [values[0]] * len(values)  # all equal


ORDERS = ["in order", "reversed", "shuffled", "zigzag", "all equal"]


def ordered_members(value):
    """(list path, key) for each list whose entries carry a time stamp, a date or a position, and
    (list path, None) for a list of numbers."""
    out = []
    for what, path in places(value):
        if what != "list":
            continue
        items = at(value, path)
        if not items:
            continue
        last = items[-1]
        if isinstance(last, (int, float)) and not isinstance(last, bool):
            out.append((path, None))
            continue
        members = {}
        for item in items:
            if isinstance(item, dict):
                for key, member in item.items():
                    members.setdefault(key, member)
        for key, member in members.items():
            timed = isinstance(member, str) and (ISO_DAY.match(member) or ISO_TIME.match(member))
            numeric = isinstance(member, (int, float)) and not isinstance(member, bool)
            if TIME_KEY.search(key) and (timed or numeric):
                out.append((path, key))
    return out


def as_time(text):
    return datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))


def order_values(items, key, count):
    """`count` values spanning what the list holds, in order, written as the list writes them."""
    found = [item if key is None else item.get(key) for item in items if key is None or isinstance(item, dict)]
    found = [v for v in found if v is not None]
    sample = found[-1]
    if isinstance(sample, str):
        times = [as_time(v) for v in found if ISO_DAY.match(v) or ISO_TIME.match(v)]
        first, last = min(times), max(times)
        if first == last:
            last = first + datetime.timedelta(days=720)
        span = (last - first).total_seconds()
        day = ISO_DAY.match(sample) is not None
        out = []
        for i in range(count):
            moment = first + datetime.timedelta(seconds=span * i / max(1, count - 1))
            if day:
                out.append(moment.date().isoformat())
            else:
                written = moment.isoformat()
                out.append(written.replace("+00:00", "Z") if sample.endswith("Z") else written)
        return out
    first, last = min(found), max(found)
    if first == last:
        last = first + (count if isinstance(sample, int) else max(1.0, abs(first)))
    values = sequence(first, last, count)
    return [round(v) for v in values] if isinstance(sample, int) else values


def order_variants(value, budget, encode):
    out = []
    for path, key in ordered_members(value):
        items = at(value, path)
        base = next((item for item in reversed(items) if key is None or isinstance(item, dict) and key in item),
                    items[-1])

        def make(how, p=path, k=key, b=base, its=items):
            def grown(count):
                values = arranged(order_values(its, k, count), how)
                grown_value = copy(value)
                entries = [v if k is None else dict(distinct(b, n), **{k: v}) for n, v in enumerate(values)]
                set_at(grown_value, p, entries) if p else None
                return encode(grown_value if p else entries)

            whole = grown(ORDER_COUNT)
            return whole if len(whole) <= budget else grown(as_far_as(grown, budget, ORDER_COUNT))

        name = show(path) + (f".{key}" if key else "")
        for how in ORDERS:
            out.append((name, f"{how}, {ORDER_COUNT:,} entries", lambda h=how, m=make: m(h)))
    return out


def number_variants(value, budget, encode):
    out = []
    for path in number_places(value):
        for name, _ in NUMBERS:
            out.append((show(path), f"at {name}",
                        lambda p=path, n=name: encode(set_at(copy(value), p, number_value(n, at(value, p))))))
    numbers = [path for path, leaf in leaves(value) if not isinstance(leaf, str)]
    if numbers:
        for name, _ in NUMBERS:
            def every(n=name):
                grown_value = copy(value)
                for path in numbers:
                    set_at(grown_value, path, number_value(n, at(value, path)))
                return encode(grown_value)

            out.append(("(every number)", f"at {name}", every))
    return out


# A chat grown a question at a time with its panel open, to about as many turns as a long day's use
# asks; a deep analysis of lines that may each hold the error mark (a letter outside ASCII before
# the word), 15 MB of them.
GROWN_CHAT_TURNS = 10_000
MARK_LINE = "\u00e9error:\n".encode()
MARK_LINES = 15_000_000 // len(MARK_LINE)
MARK_LINES_READ_S = 600


def grown_rows(kind, body):
    """(place, how, make, args) of the rows family that grow a reply as a reader meets it."""
    if kind == "chat":
        return [("(turns)", f"{GROWN_CHAT_TURNS:,} turns asked with the panel open, read at its {at}", body,
                 ["--grow", str(GROWN_CHAT_TURNS), "--at", at]) for at in ("end", "top")]
    if kind == "deep-analysis":
        return [("(text)", f"{MARK_LINES:,} lines that may hold the error mark", lambda: MARK_LINE * MARK_LINES,
                 ["--read-limit", str(MARK_LINES_READ_S)])]
    return []


KEY_COUNT = 200
# How long each added key is, in UTF-16 units: the longest text a reply's readers keep.
KEY_LENGTH = 10_000


def object_places(value):
    """Every object of a reply as a path, each shape once."""
    return shape_places(value, lambda node: isinstance(node, dict))


def utf16_units(text):
    return len(text.encode("utf-16-le")) // 2


def long_key(what, number):
    """A key of one content kind KEY_LENGTH units long, its number at the end."""
    suffix = str(number)
    room = KEY_LENGTH - len(suffix)
    text = content_run(what, room)
    while utf16_units(text) > room:
        text = text[:-max(1, (utf16_units(text) - room) // 2)]
    return text + suffix


def key_variants(value, budget, encode):
    out = []
    for path in object_places(value):
        for what in CONTENTS:
            def make(p=path, w=what):
                grown = copy(value)
                target = at(grown, p)
                smallest = min(target.values(), key=lambda v: len(compact(v)), default=None)
                one = len(compact({long_key(w, KEY_COUNT): smallest}).encode()) + 1
                count = max(2, min(KEY_COUNT, (budget - len(encode(grown))) // one))
                for number in range(count):
                    target[long_key(w, number)] = copy(smallest)
                return encode(grown)

            out.append((show(path), f"up to {KEY_COUNT} {what} keys of {KEY_LENGTH:,}", make))
    return out


FAMILY_MAKERS = {"product": product_variants, "content": content_variants, "order": order_variants,
                 "number": number_variants, "key": key_variants}


def family_variants(kind, body, family):
    """(place, how, make, args) of one family for a reply kind."""
    if kind == "export":
        return []
    if family == "rows":
        if kind == "deep-analysis":
            text = body.decode("utf-8", "replace")
            return [("(text)", f"{DEEP_UNBROKEN / 1e6:g} MB without a space, streamed",
                     lambda t=text: (t + "x" * DEEP_UNBROKEN)[:DEEP_UNBROKEN].encode(), []),
                    ("(text)", f"{DEEP_FEEDS:,} line feeds", lambda: b"\n" * DEEP_FEEDS,
                     ["--read-limit", str(DEEP_FEEDS_READ_S)])]
        if kind == "chat":
            return [("(turns)", f"{CHAT_TURNS:,} turns, then one more question", body, ["--turns", str(CHAT_TURNS)])]
        return []
    maker = FAMILY_MAKERS[family]
    if kind == "deep-analysis":
        if family != "content":
            return []
        return [("(text)", f"{content} run of {RUN:,}", lambda c=content: content_run(c, RUN).encode(), [])
                for content in CONTENTS]
    if kind == "job-events":
        frames = frames_of(body)
        if not frames:
            return []
        out = []
        seen = set()
        for number, frame in enumerate(frames):
            status = frame.get("status")
            if status in seen:
                continue
            seen.add(status)

            def encode(grown, n=number):
                return stream_of(frames[:n] + [grown] + frames[n + 1:])

            rest = len(stream_of(frames)) - len(compact(frame).encode())
            for place, how, make in maker(frame, FRAME - FRAME_ROOM + rest, encode):
                out.append((f"{status}:{place}", how, make, []))
        if family == "product":
            progress = progress_frame(frames)
            for factor in FACTORS:
                out.append(("(frames)", f"progress frames x{factor}, then final",
                            lambda f=factor: stream_of([progress] * f) + stream_of(frames), []))
        return out
    reply = json.loads(body)
    if kind == "job" and isinstance(reply, dict) and isinstance(reply.get("results"), dict):
        # A finished job's report is the report sweep's: these families leave it as it is.
        results = reply["results"]
        bare = dict(reply)
        bare["results"] = {}

        def encode(grown):
            whole = dict(grown)
            whole["results"] = results
            return compact(whole).encode()

        budget = CAP - ROOM - len(compact(results).encode())
        return [(place, how, make, []) for place, how, make in maker(bare, budget, encode)]
    return [(place, how, make, []) for place, how, make in maker(reply, CAP - ROOM, lambda v: compact(v).encode())]


def walk(tool, kind, path, timeout, extra=(), delivery="whole"):
    if "--read-limit" in extra:
        # The walk after the reply is read still needs its own time.
        timeout += int(extra[list(extra).index("--read-limit") + 1])
    try:
        done = subprocess.run([tool, kind, path, *extra, "--delivery", delivery], capture_output=True, text=True, timeout=timeout,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except subprocess.TimeoutExpired:
        return {"error": f"over {timeout} s"}
    for line in reversed(done.stdout.splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    return {"error": f"exit {done.returncode}: " + (done.stderr.strip().splitlines() or [""])[-1][:80]}


def peak_allowed(added):
    """How far a row's peak may rise above its sample's, in bytes, for the bytes it adds."""
    return max(PEAK_ROOM, PEAK_TIMES * max(0, added))


def verdict(row, sample_peak_mib, added):
    if "error" in row:
        return "failed", "failed"
    above = (row["peakMiB"] - (sample_peak_mib if sample_peak_mib is not None else row["peakMiB"])) * 1024 * 1024
    peak_ok = above <= peak_allowed(added)
    asks = max(row.get("asksMs") or [0])
    view_ms = max(row["viewBusyMs"], asks)
    whole = peak_ok and max(row["readBusyMs"], view_ms) <= BUSY_MS and not row["timedOut"]
    view = peak_ok and view_ms <= BUSY_MS and not row["timedOut"]
    return ("held" if whole else "failed"), ("held" if view else "failed")


def main():
    global TEXT
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the benchmark build folder (build/bench)")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--families", default=",".join(FAMILIES), help="the families of rows to run, of "
                        + ", ".join(FAMILIES))
    parser.add_argument("--out", help="keep the grown replies here")
    parser.add_argument("--match", default="", help="only places whose name (or how) matches this expression")
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("--tool", help="another build of qv_reply_walk (an older one, to compare)")
    parser.add_argument("--no-sound", action="store_true", help="leave out the sound replies' own rows")
    parser.add_argument("--tsv", help="also write the table here, tab-separated")
    parser.add_argument("--per-family", type=int, default=0,
                        help="at most this many rows of each reply's family, spread evenly over it (0: all)")
    parser.add_argument("--text-size", type=int, default=TEXT,
                        help="how long a grown text is (1 MB unless told; up to the cap less the rest of the reply)")
    parser.add_argument("--deliveries", default="auto",
                        help="the delivery modes each row runs in, of " + ", ".join(DELIVERIES)
                        + " (auto: all three for streamed replies, whole and frames for the rest)")
    args = parser.parse_args()
    TEXT = min(args.text_size, CAP - ROOM)
    families = args.families.split(",")
    tool = args.tool or os.path.join(args.build, "tools", "reply-walk", "qv_reply_walk")
    work = args.out or tempfile.mkdtemp(prefix="reply-walk-")
    os.makedirs(work, exist_ok=True)

    # A job: (kind, delivery, family, place, how, path, make, extra).
    samples = []
    jobs = []
    sound_size = {}
    for kind in args.kinds.split(","):
        sound = os.path.join(work, f"{kind}.sound.json")
        done = subprocess.run([tool, "--sound", kind, sound], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                              capture_output=True, text=True)
        if done.returncode != 0:
            print(f"{kind}: no sound reply ({done.stderr.strip()})", file=sys.stderr)
            continue
        body = open(sound, "rb").read()
        sound_size[kind] = len(body)
        modes = deliveries_of(kind, args.deliveries)
        for delivery in modes:
            samples.append((kind, delivery, "sound", "(sound reply)", "as sent", sound, None, []))
        found = []
        if "grow" in families:
            found += [("grow", place, how, make, []) for place, how, make in variants(kind, body)]
        for family in families:
            if family != "grow":
                found += [(family, *variant) for variant in family_variants(kind, body, family)]
        if "rows" in families:
            found += [("rows", *variant) for variant in grown_rows(kind, body)]
        chosen = set(range(len(found)))
        if args.per_family:
            chosen = set()
            for family in families:
                numbers = [n for n, row in enumerate(found) if row[0] == family]
                step = max(1.0, len(numbers) / args.per_family)
                chosen.update(numbers[int(i * step)] for i in range(min(args.per_family, len(numbers))))
        for number, (family, place, how, make, extra) in enumerate(found):
            if args.match and not re.search(args.match, place) and not re.search(args.match, how):
                continue
            if number not in chosen:
                continue
            for delivery in modes:
                if isinstance(make, bytes):  # the sound reply itself, walked another way
                    jobs.append((kind, delivery, family, place, how, sound, None, extra))
                else:
                    jobs.append((kind, delivery, family, place, how,
                                 os.path.join(work, f"{kind}.{family}.{number}.{delivery}.json"), make, extra))

    def run(job):
        kind, delivery, _, _, _, path, make, extra = job
        if make is not None:
            with open(path, "wb") as out:
                out.write(make() if callable(make) else make)
        try:
            row = walk(tool, kind, path, args.timeout, extra, delivery)
            row["bytes"] = os.path.getsize(path)
            return row
        finally:
            if make is not None and not args.out:
                os.remove(path)

    header = (f"{'reply':<14} {'mode':<6} {'family':<8} {'place':<40} {'how':<36} {'peak MB':>8} {'+MB':>6} "
              f"{'read ms':>8} {'parse ms':>8} {'view ms':>8}  {'whole':<6} {'view':<6} outcome")
    print(header)
    tsv = ["\t".join(["reply", "delivery", "family", "place", "how", "peakMB", "abovePeakMB", "addedBytes",
                      "readCpuMs", "readWallMs", "parseMs", "viewCpuMs", "viewWallMs", "asksMs", "whole", "view",
                      "outcome"])]
    rows = held = view_held = 0
    tally = collections.OrderedDict()
    places_grown = len(jobs)
    sample_peak = {}

    def report(job, row, shown):
        nonlocal rows, held, view_held
        kind, delivery, family, place, how, _, _, _ = job
        added = row.get("bytes", 0) - sound_size.get(kind, 0)
        base = sample_peak.get((kind, delivery))
        whole, view = verdict(row, base, added)
        if kind == "job-events":
            whole, view = events_verdict(row, how, whole, view)
        if not shown:
            return
        rows += 1
        held += whole == "held"
        view_held += view == "held"
        count = tally.setdefault((kind, delivery), [0, 0, []])
        count[0] += 1
        count[1] += whole == "held"
        if whole != "held":
            count[2].append(f"{family}:{place} {how}")
        if "error" in row:
            print(f"{kind:<14} {delivery:<6} {family:<8} {place[:40]:<40} {how[:36]:<36} {'':>8} {'':>6} {'':>8} "
                  f"{'':>8} {'':>8}  {whole:<6} {view:<6} {row['error']}", flush=True)
            tsv.append("\t".join([kind, delivery, family, place, how] + [""] * 9 + [whole, view, row["error"]]))
            return
        asks = row.get("asksMs") or []
        view_ms = max([row["viewBusyMs"]] + asks)
        above = row["peakMiB"] - (base if base is not None else row["peakMiB"])
        outcome = row["outcome"] + (f"; {row.get('asksOf', 'last questions')} {asks} ms" if asks else "")
        print(f"{kind:<14} {delivery:<6} {family:<8} {place[:40]:<40} {how[:36]:<36} {row['peakMiB']:8.0f} "
              f"{above:6.0f} {row['readBusyMs']:8d} {row['readerMs']:8d} {view_ms:8d}  {whole:<6} {view:<6} "
              f"{outcome}", flush=True)
        tsv.append("\t".join(str(v) for v in [kind, delivery, family, place, how, round(row["peakMiB"]),
                                              round(above), added, row["readBusyMs"], row.get("readWallMs", ""),
                                              row["readerMs"], view_ms, row.get("viewWallMs", ""), asks, whole,
                                              view, outcome]))

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        # The samples first: every other row's peak is weighed against its sample's.
        for job, row in zip(samples, pool.map(run, samples)):
            if "peakMiB" in row:
                sample_peak[(job[0], job[1])] = row["peakMiB"]
            report(job, row, not args.no_sound)
        for job, row in zip(jobs, pool.map(run, jobs)):
            report(job, row, True)
    print(f"\nrows grown: {places_grown}, rows run: {rows}, rows held: {held} "
          f"(held in the view alone: {view_held})")
    print(f"\n{'reply':<14} {'mode':<6} {'run':>5} {'held':>5} {'over':>5}  over at")
    for (kind, delivery), (run_count, held_count, over) in tally.items():
        print(f"{kind:<14} {delivery:<6} {run_count:5d} {held_count:5d} {run_count - held_count:5d}  "
              + "; ".join(over)[:300])
    if args.tsv:
        with open(args.tsv, "w", encoding="utf-8") as out:
            out.write("\n".join(tsv) + "\n")


if __name__ == "__main__":
    main()
