#!/usr/bin/env python3
"""Grows and changes the sample report in every place, and in many places at once, and walks the real
report window over each reply with qv_report_walk, several at once, printing one table.

Rows, by kind (--kinds):
  list     every list of the sample (every array path, indices taken as one): its first instance grown to
           about --list-bytes, once by repeating its last entry ("last") and once with empty objects ("{}");
  text     every text of the sample (every string path): its first instance made --text-size characters
           long, once as words with spaces ("words") and once without a space ("solid");
  absent   the members the readers look for that the sample lacks (key names read from the readers'
           sources), added under "results" as a list of empty objects and as a long text;
  shape    the large-report tool's shapes (older shapes of the reply, many scenes, long plans, ...);
  product  every list at once, at every depth, x10, x100 and as far as a 4 MB reply allows;
  join     lists the readers read one per entry of another, grown together: each list with a list in its
           entries ("nested"), the cross joins the readers make ("together": scenes x buckets, participants
           x evidence, ...), scenes x their own signal keys x empty buckets, windows x label series;
  content  every text, one at a time (--text-size characters) and all at once, as a run alternating a
           Latin and a Hebrew letter ("bidi"), as line feeds, as combining marks, as emoji joined by
           zero-width joiners ("zwj") and as control characters;
  order    every list of time stamps, dates or positions grown to about --list-bytes with its stamps
           spread from first to last, then reversed, shuffled (seeded), zigzagging between its ends, or
           all equal;
  number   every number, one at a time and all at once, at 1e308, -1e308, -0, 2^63 and a negative;
  sheet    long texts where a JSON detail shows them (the analyzer detail sheet over every metric's data,
           the pattern layer's "Also recorded" and the gaps' "Also measured"): a list of texts added there
           ("notes"), each a run alternating a Latin and a Hebrew letter 5,000 times, seven of them and
           two hundred;
  key      the keys the readers look up or show (the metrics' names, signal and label names, participants,
           deltas, and every member a JSON detail shows): each object given up to 200 keys more, as many as a
           4 MB reply holds, each key of one content kind at the report's text bound (10,000 letters): all
           sharing their beginning and told apart by a number at their end, each with the object's smallest
           value.

Each row holds when: peak memory is in proportion to the reply: above the sample's by at most 128 MiB,
or by at most 50 times the bytes the row adds to the sample; the whole walk takes at
most 1.5 times the sample's, per step (a reply with more scenes takes more steps); no tab, dossier,
chart builder or opening of what a press brings up (a sheet, a popover, a panel, an expander) takes
over 300 ms, and no step, paint (of the window or of an opening), hover, jump, draw-in frame, resize,
screen read, tooltip shown or tooltip painted over 100 ms - or, on a busy machine, over 1.5 times what the sample's own row took in the
same run. Times are the window thread's CPU time. A row over its bounds is run again alone, and counts
as over only if it is over then too. A row's walk is stopped once its resident memory passes what that
rule allows it and a margin (the sample's peak, measured first, + max(128 MiB, 50 x the bytes added)
+ 64 MiB), so a runaway row fails quickly without a fixed cap failing a large reply the rule lets hold.

  tools/report-walk/sweep.py --probe build/bench/tools/report-walk/qv_report_walk [--jobs 4]
      [--only REGEX] [--kinds list,text,absent,shape,product,join,content,order,number,sheet,key]
      [--per-kind N]
      [--text-size 100000] [--list-bytes 1000000] [--no-absent] [--no-shapes] [--no-rerun]
      [--large-report build/bench/tools/large-report/qv_large_report] [--keep DIR] [--tsv OUT]
  tools/report-walk/sweep.py --realtime-check
      walks the sample and the reply of 40 scenes x 8 signal keys x 100,000 buckets held (painting as
      many frames of each step's draw-ins as the real walk does) and in real time, all four at once,
      and shows where their figures differ by more than a fifth.
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import queue
import random
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLE = os.path.join(ROOT, "resources", "sample-report-payload.json")
READERS = ["src/core/report", "src/core/exhibits", "src/core/insights", "src/core/stage", "src/core/charts",
           "src/core/signallab", "src/core/reveal"]
LARGE_SHAPES = [("--long-deltas", 20000), ("--long-plan", 2000), ("--long-lists", 2000), ("--scenes", 200),
                ("--repeated-labels", 2000), ("--older-taxonomy", 20000), ("--loops-and-episodes", 4000),
                ("--long-evidence", 20000), ("--signal-names", 20000), ("--long-headline", 1000000)]
# Peak memory above the sample's a row may take whatever it adds, and per byte it adds.
PEAK_OVER_SAMPLE_MB = 128
PEAK_PER_ADDED_BYTE = 50
# A row is stopped once its resident memory passes its rule's allowance by this much.
PEAK_CAP_MARGIN_MB = 64
# The address space a walk may reserve besides its cap (a Qt process reserves over 1 GB it never
# touches), and at least this much in all: a backstop for a leap between two looks at its memory.
ADDRESS_HEADROOM = 4 << 30
MEMORY_LIMIT = 6 << 30
# How often a walk's resident memory is looked at.
WATCH_S = 0.05
# Each walk runs on one core of its own, taken from here while it runs. Left to every core, the
# toolkit splits a walk's image work among threads on all of them, and with several walks at once
# a third of their CPU time goes to waking those threads (measured).
CORES = queue.Queue()
OPEN_LIMIT_MS = 300
STEP_LIMIT_MS = 100


def paths(value, path, arrays, strings):
    if isinstance(value, dict):
        for key, item in value.items():
            paths(item, path + [key], arrays, strings)
    elif isinstance(value, list):
        arrays.append(path)
        for index, item in enumerate(value):
            paths(item, path + [index], arrays, strings)
    elif isinstance(value, str):
        strings.append(path)


def general(path):
    return ".".join("[]" if isinstance(part, int) else part for part in path)


def firsts(found):
    """The first concrete path of every general one, in document order."""
    seen = {}
    for path in found:
        seen.setdefault(general(path), path)
    return seen


def at(document, path):
    for part in path:
        document = document[part]
    return document


def put(document, path, value):
    at(document, path[:-1])[path[-1]] = value


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def grown_list(items, how, size):
    entry = items[-1] if (how == "last" and items) else {}
    one = max(1, len(compact(entry).encode()) + 1)
    count = max(len(items) + 1, size // one)
    return list(items) + [entry] * (count - len(items))


def grown_text(how, size):
    if how == "words":
        unit = "grown words of a reply "
    else:
        unit = "grownwordsofareply"
    return (unit * (size // len(unit) + 1))[:size]


def absent_keys(sample):
    keys = set()

    def walk(value):
        if isinstance(value, dict):
            for key, item in value.items():
                keys.add(key)
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)

    walk(sample)
    found = set()
    for folder in READERS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith(".cpp") or name.endswith(".h"):
                    with open(os.path.join(base, name), encoding="utf-8") as source:
                        found.update(re.findall(r'"([a-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+|[a-z]+[A-Z][A-Za-z0-9]*)"',
                                                source.read()))
    return sorted(found - keys)


def variants(args, sample):
    arrays, strings = [], []
    paths(sample, [], arrays, strings)
    for name, path in firsts(arrays).items():
        for how in ("last", "{}"):
            def make(path=path, how=how):
                document = json.loads(json.dumps(sample))
                put(document, path, grown_list(at(document, path), how, args.list_bytes))
                return document
            yield ("list", name or "(top)", how, make)
    for name, path in firsts(strings).items():
        for how in ("words", "solid"):
            def make(path=path, how=how):
                document = json.loads(json.dumps(sample))
                put(document, path, grown_text(how, args.text_size))
                return document
            yield ("text", name, how, make)
    if args.absent:
        for key in absent_keys(sample):
            for how in ("{}", "words"):
                def make(key=key, how=how):
                    document = json.loads(json.dumps(sample))
                    results = document.setdefault("results", {})
                    results[key] = grown_list([], "{}", args.list_bytes) if how == "{}" \
                        else grown_text("words", args.text_size)
                    return document
                yield ("absent", "results." + key, how, make)


# The reply's size that the rows growing as far as they can stay within.
REPLY_CAP_BYTES = 4 << 20
PRODUCT_FACTORS = (10, 100)
# Lists the readers read one per entry of another, grown together (found in the readers of
# src/core/report, exhibits, charts, stage, signallab and insights).
SCENES = "results.cinematic.scenes"
BUCKETS = "results.timeline.buckets"
LABEL_PROGRESSION = "results.metrics.taxonomy_142.data.label_progression_v1"
CROSS_JOINS = [
    ("scenes x buckets", [SCENES, BUCKETS]),
    ("scenes x flow points", [SCENES, "results.metrics.taxonomy_142.data.neon_flow_points"]),
    ("scenes x excerpts", [SCENES, "results.messageExcerpts"]),
    ("scenes x canonical timeline", [SCENES, "results.metrics.taxonomy_142.data.canonical_timeline"]),
    ("participants x evidence", ["results.conversation.participants", "results.messageExcerpts",
                                 "results.metrics.taxonomy_142.data.evidence",
                                 "results.relationshipIntelligence.evidenceManifest.items",
                                 "results.cinematic.scenes.[].evidence"]),
    ("signals x evidence manifest", ["results.relationshipIntelligence.signals",
                                     "results.relationshipIntelligence.evidenceManifest.items"]),
    ("episodes x excerpts", ["results.episodePatterns", "results.messageExcerpts"]),
    ("loops x states x episodes", ["results.patternMemory.dominant_loops", "results.patternMemory.dominant_states",
                                   "results.episodePatterns"]),
    ("changepoints x buckets", ["results.metrics.relationship_changepoint.data.changepoints", BUCKETS]),
    ("top labels x windows", ["results.metrics.taxonomy_142.data.top_labels", LABEL_PROGRESSION + ".x"]),
]
# Scenes x their own signal keys x empty buckets, the first bucket naming every key.
SIGNAL_JOINS = [(10, 8, 10_000), (40, 8, 100_000), (100, 20, 20_000), (400, 2, 50_000)]
# Windows x every label's series of the label progression, grown together to these counts.
WINDOW_JOINS = (1_000, 10_000)
CONTENTS = {
    "bidi": "a\u05d0",  # a Latin and a Hebrew letter in turn, no space
    "lines": "\n",
    "marks": "a\u0301\u0308\u0323",
    "zwj": "\U0001F469\u200d\U0001F469\u200d\U0001F467\u200d",
    "controls": "".join(chr(c) for c in range(1, 32) if c not in (9, 10, 13)) + "\u007f\u200e\u202e\u2066",
}
# Text given to every string at once is shared out to keep the reply near this size.
ALL_TEXTS_BYTES = 3 << 20
ORDERS = ("reversed", "shuffled", "zigzag", "equal")
ORDER_SEED = 56
TIME_KEY = re.compile(r"(^|_)(ts|time|timestamp|date|day|start|end|at|index|idx|position|pos|x|period)"
                      r"($|_|[A-Z])|[a-z](Ms|At|Date|Start|End|Ts)$|^(tsMs|when)$")
ISO_DATE = re.compile(r"^\d{4}-\d{2}-\d{2}")
NUMBERS = {"1e308": 1e308, "-1e308": -1e308, "-0": -0.0, "2^63": 2 ** 63, "negative": -12345.5}


def number_paths(value, path, found):
    if isinstance(value, dict):
        for key, item in value.items():
            number_paths(item, path + [key], found)
    elif isinstance(value, list):
        for index, item in enumerate(value):
            number_paths(item, path + [index], found)
    elif isinstance(value, (int, float)) and not isinstance(value, bool):
        found.append(path)


def instances(document, name):
    """Every concrete path of a general one ("a.[].b")."""
    parts = name.split(".") if name else []
    found = []

    def walk(value, rest, path):
        if not rest:
            found.append(path)
            return
        head, tail = rest[0], rest[1:]
        if head == "[]":
            if isinstance(value, list):
                for index, item in enumerate(value):
                    walk(item, tail, path + [index])
        elif isinstance(value, dict) and head in value:
            walk(value[head], tail, path + [head])

    walk(document, parts, [])
    return found


def repeated(items, count):
    """`items` cycled to `count` entries; texts made distinct, as names and keys would be."""
    if not items:
        return [{}] * count
    out = []
    for index in range(count):
        item = items[index % len(items)]
        if isinstance(item, str) and index >= len(items):
            item = "%s %d" % (item, index)
        out.append(item)
    return out


def grow_every_list(document, factor):
    """Every list of the document, at every depth, `factor` times as long: its own entries (grown)
    followed by copies of its entries as they came, so that lists in lists do not multiply."""
    if isinstance(document, dict):
        return {key: grow_every_list(value, factor) for key, value in document.items()}
    if isinstance(document, list):
        if not document:
            return document
        grown = [grow_every_list(item, factor) for item in document]
        return grown + repeated(document, len(document) * factor)[len(document):]
    return document


def size_of(document):
    return len(compact(document).encode())


def grow_lists_together(sample, names, size):
    """Each named list (every instance of it) grown to an equal share of `size` bytes."""
    document = json.loads(json.dumps(sample))
    share = max(1, size // max(1, len(names)))
    for name in names:
        found = instances(document, name)
        per = max(1, share // max(1, len(found)))
        for path in found:
            items = at(document, path)
            if not isinstance(items, list):
                continue
            one = max(1, len(compact(items[-1] if items else {}).encode()) + 1)
            put(document, path, repeated(items, max(len(items) + 1, per // one)))
    return document


def nested_pairs(arrays):
    """(parent, child) general paths where the child list is read once per entry of the parent."""
    names = list(firsts(arrays))
    pairs = []
    for child in names:
        if ".[]." not in child:
            continue
        parent = child[:child.rindex(".[].")]
        if parent in names:
            pairs.append((parent, child))
    return pairs


def grow_nested(sample, parent, child, size):
    """`child` grown to n entries in the parent's first entry, then the parent to n such entries."""
    document = json.loads(json.dumps(sample))
    first_child = instances(document, child)[0]
    parent_path = instances(document, parent)[0]
    entry_path = first_child[:len(parent_path) + 1]
    children = at(document, first_child)
    one = max(1, len(compact(children[-1] if children else {}).encode()) + 1)
    count = max(2, int((size / one) ** 0.5))
    put(document, first_child, repeated(children, count))
    put(document, parent_path, [at(document, entry_path)] * count)
    return document


def signal_join(sample, scenes, keys, buckets):
    """One-line scenes each naming `keys` signal keys of their own over empty buckets, the first of
    which names every one of those signals."""
    document = json.loads(json.dumps(sample))
    results = document.setdefault("results", {})
    cinematic = results.setdefault("cinematic", {})
    made, names = [], {}
    for scene in range(scenes):
        own = ["signal_%d_%d" % (scene, key) for key in range(keys)]
        names.update({name: 0.5 for name in own})
        made.append({"id": "scene-%d" % scene, "headline": "Scene %d." % scene, "signalKeys": own})
    cinematic["scenes"] = made
    first = {"index": 0, "participant_signals": {"sent": names, "received": names}}
    results.setdefault("timeline", {})["buckets"] = [first] + [{}] * (buckets - 1)
    return document


def content_text(kind, size):
    unit = CONTENTS[kind]
    return (unit * (size // len(unit) + 1))[:size]


def replace_all_strings(value, text):
    if isinstance(value, dict):
        return {key: replace_all_strings(item, text) for key, item in value.items()}
    if isinstance(value, list):
        return [replace_all_strings(item, text) for item in value]
    if isinstance(value, str):
        return text
    return value


def ordered_indices(count, order, seed):
    indices = list(range(count))
    if order == "reversed":
        return indices[::-1]
    if order == "shuffled":
        random.Random(seed).shuffle(indices)
        return indices
    if order == "zigzag":
        out = []
        lo, hi = 0, count - 1
        while lo <= hi:
            out.append(lo)
            if lo != hi:
                out.append(hi)
            lo, hi = lo + 1, hi - 1
        return out
    return [0] * count  # all equal


def time_fields(entry):
    """The keys of an entry that hold time stamps, dates or positions."""
    if not isinstance(entry, dict):
        return []
    return [key for key, value in entry.items() if not isinstance(value, bool) and TIME_KEY.search(key)
            and (isinstance(value, (int, float)) or (isinstance(value, str) and ISO_DATE.match(value)))]


def is_ordered_list(items):
    if not items:
        return False
    if all(isinstance(item, str) and ISO_DATE.match(item) for item in items):
        return True
    return any(time_fields(item) for item in items)


def spread(values, count):
    """`count` values spread evenly from the smallest to the largest of `values` (numbers or ISO dates)."""
    if values and all(isinstance(value, str) for value in values):
        days = sorted(datetime.date.fromisoformat(value[:10]) for value in values)
        span = max(1, (days[-1] - days[0]).days)
        tail = values[0][10:]
        return [(days[0] + datetime.timedelta(days=round(span * i / max(1, count - 1)))).isoformat() + tail
                for i in range(count)]
    numbers = [float(value) for value in values if not isinstance(value, str)] or [0.0]
    lo, hi = min(numbers), max(numbers)
    if hi <= lo:
        hi = lo + count
    out = [lo + (hi - lo) * i / max(1, count - 1) for i in range(count)]
    return [int(round(value)) for value in out] if all(isinstance(v, int) for v in values) else out


def reorder(items, order, size, seed):
    """The list grown to about `size` bytes, its time stamps spread from its first to its last and
    then put in `order`."""
    one = max(1, len(compact(items[-1]).encode()) + 1)
    count = max(len(items), size // one)
    sequence = ordered_indices(count, order, seed)
    if not isinstance(items[0], dict):
        values = spread(items, count)
        return [values[i] for i in sequence]
    grown = [json.loads(json.dumps(items[i % len(items)])) for i in range(count)]
    for key in {key for item in items for key in time_fields(item)}:
        values = spread([item[key] for item in items if isinstance(item, dict) and key in item], count)
        for position, entry in zip(sequence, grown):
            if isinstance(entry, dict) and key in entry:
                entry[key] = values[position]
    return grown


def set_all_numbers(value, number):
    if isinstance(value, dict):
        return {key: set_all_numbers(item, number) for key, item in value.items()}
    if isinstance(value, list):
        return [set_all_numbers(item, number) for item in value]
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return number
    return value


# Sheet rows: each text a run of 5,000 letter pairs, seven of them and two hundred, under this key.
SHEET_KEY = "notes"
SHEET_TEXT_SIZE = 10_000
SHEET_TEXTS = (7, 200)


def sheet_places(sample):
    """The objects whose members a JSON detail shows: every metric's data (the analyzer detail sheet), the
    pattern layer's identity ("Also recorded") and the gap insights ("Also measured")."""
    results = sample.get("results", {})
    places = [["results", "metrics", key, "data"] for key, metric in results.get("metrics", {}).items()
              if isinstance(metric, dict) and isinstance(metric.get("data"), dict)]
    for path in (["results", "relationshipIntelligenceOS", "relationshipIdentity"], ["results", "messageGapInsights"]):
        try:
            if isinstance(at(sample, path), dict):
                places.append(path)
        except (KeyError, TypeError):
            pass
    return places


# Key rows: objects whose keys are names the readers look up or show (the first instance of each), besides
# the objects a JSON detail shows (sheet_places).
KEY_MAPS = ["results.metrics", "results.stats.messagesByParticipant",
            "results.timeline.buckets.[].participant_signals.sent",
            "results.timeline.buckets.[].participant_signals.received",
            "results.timeline.buckets.[].participant_message_count",
            "results.metrics.taxonomy_142.data.canonical_timeline.[].participant_signals.sent",
            "results.metrics.taxonomy_142.data.family_totals",
            LABEL_PROGRESSION + ".series", LABEL_PROGRESSION + ".counts", LABEL_PROGRESSION + ".by_sender.you",
            LABEL_PROGRESSION + ".by_sender_counts.you",
            "results.metrics.taxonomy_142.data.neon_flow_points.[].metrics",
            "results.metrics.taxonomy_142.data.neon_flow_points.[].families",
            "results.relationshipIntelligenceOS.relationshipTimeline.deltas"]
KEY_COUNT = 200
# The report's bound on every text, keys included, in UTF-16 units.
TEXT_BOUND = 10_000


def key_places(sample):
    places = []
    for name in KEY_MAPS:
        found = instances(sample, name)
        if found and isinstance(at(sample, found[0]), dict):
            places.append(found[0])
    return places + [place for place in sheet_places(sample) if place not in places]


def units(text):
    return len(text.encode("utf-16-le")) // 2


def long_key(kind, number):
    """A key of one content kind at the text bound, its number at the end: keys made for the same kind
    share all but their last few letters."""
    suffix = str(number)
    room = TEXT_BOUND - len(suffix)
    text = content_text(kind, room)
    while units(text) > room:
        text = text[:-max(1, (units(text) - room) // 2)]
    return text + suffix


def add_long_keys(target, kind, reply_bytes):
    """Up to KEY_COUNT long keys added to `target`, as many as keep the reply within its cap, each with
    the object's smallest value."""
    values = sorted(target.values(), key=lambda value: len(compact(value))) or [0]
    value = values[0]
    one = len(compact({long_key(kind, KEY_COUNT): value}).encode())
    count = max(2, min(KEY_COUNT, (REPLY_CAP_BYTES - reply_bytes) // one))
    for number in range(count):
        target[long_key(kind, number)] = json.loads(json.dumps(value))


def family_variants(args, sample):
    """The rows that change many places at once or in ways beyond length: product, join, content,
    order and number."""
    arrays, strings = [], []
    paths(sample, [], arrays, strings)
    # Every list at once: x10, x100 and as far as the reply's cap allows.
    lo, hi = 1, PRODUCT_FACTORS[-1]
    while lo < hi:
        middle = (lo + hi + 1) // 2
        if size_of(grow_every_list(sample, middle)) <= REPLY_CAP_BYTES:
            lo = middle
        else:
            hi = middle - 1
    for label, factor in [("x%d" % f, f) for f in PRODUCT_FACTORS] + [("x%d (4 MB)" % lo, lo)]:
        yield ("product", "(every list)", label, lambda factor=factor: grow_every_list(sample, factor))
    for name, names in CROSS_JOINS:
        yield ("join", name, "together", lambda names=names: grow_lists_together(sample, names, args.list_bytes))
    for parent, child in nested_pairs(arrays):
        yield ("join", "%s x %s" % (parent, child[len(parent) + 4:]), "nested",
               lambda parent=parent, child=child: grow_nested(sample, parent, child, args.list_bytes))
    for scenes, keys, buckets in SIGNAL_JOINS:
        yield ("join", "scenes x signalKeys x buckets", "%d x %d x %d" % (scenes, keys, buckets),
               lambda s=scenes, k=keys, b=buckets: signal_join(sample, s, k, b))
    label_lists = [name for name in firsts(arrays) if name.startswith(LABEL_PROGRESSION + ".")]
    for count in WINDOW_JOINS:
        yield ("join", "windows x label series", str(count),
               lambda count=count: grow_lists_together(sample, label_lists, count * 8 * len(label_lists)))
    # Content: every text one at a time, then all at once.
    all_size = max(16, ALL_TEXTS_BYTES // max(1, len(strings)) // 3)
    for kind in CONTENTS:
        for name, path in firsts(strings).items():
            def make(path=path, kind=kind):
                document = json.loads(json.dumps(sample))
                put(document, path, content_text(kind, args.text_size))
                return document
            yield ("content", name, kind, make)
        yield ("content", "(every text)", kind,
               lambda kind=kind: replace_all_strings(sample, content_text(kind, all_size)))
    # Order: every list of time stamps, dates or positions, grown and reordered.
    for name, path in firsts(arrays).items():
        if not is_ordered_list(at(sample, path)):
            continue
        for order in ORDERS:
            def make(path=path, order=order):
                document = json.loads(json.dumps(sample))
                put(document, path, reorder(at(document, path), order, args.list_bytes, ORDER_SEED))
                return document
            yield ("order", name, order, make)
    # Numbers: every number one at a time, then all at once.
    found = []
    number_paths(sample, [], found)
    for label, number in NUMBERS.items():
        for name, path in firsts(found).items():
            def make(path=path, number=number):
                document = json.loads(json.dumps(sample))
                put(document, path, number)
                return document
            yield ("number", name, label, make)
        yield ("number", "(every number)", label, lambda number=number: set_all_numbers(sample, number))
    # Sheet: long texts where a JSON detail shows them.
    for place in sheet_places(sample):
        for count in SHEET_TEXTS:
            def make(place=place, count=count):
                document = json.loads(json.dumps(sample))
                at(document, place)[SHEET_KEY] = [content_text("bidi", SHEET_TEXT_SIZE)] * count
                return document
            yield ("sheet", ".".join(place + [SHEET_KEY]), "%d x %d" % (count, SHEET_TEXT_SIZE), make)
    # Keys: long keys of every content kind where the readers look keys up or show them.
    for place in key_places(sample):
        for kind in CONTENTS:
            def make(place=place, kind=kind):
                document = json.loads(json.dumps(sample))
                add_long_keys(at(document, place), kind, size_of(document))
                return document
            yield ("key", ".".join(str(part) for part in place), kind, make)


def allowed_peak_mb(sample_peak_mb, added):
    """The peak a row's rule lets it reach: the sample's, + 128 MiB or 50 times the bytes it adds."""
    return sample_peak_mb + max(PEAK_OVER_SAMPLE_MB, PEAK_PER_ADDED_BYTE * max(0, added) / (1 << 20))


def resident_mb(pid):
    try:
        with open("/proc/%d/status" % pid, encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except (OSError, ValueError):
        pass
    return 0


def share_cores(walks):
    """Deals the machine's cores out to `walks` at once, round the cores as often as needed."""
    cores = sorted(os.sched_getaffinity(0))
    for slot in range(walks):
        CORES.put(cores[slot % len(cores)])


def run_probe(args, reply_path, extra=(), cap_mb=None):
    """Walks one reply; with `cap_mb`, the walk is stopped once its resident memory passes it."""
    # A larger reply walks more scenes and longer lists: it is given time in proportion, --timeout for
    # every 4 MB.
    timeout = args.timeout * max(1, -(-os.path.getsize(reply_path) // REPLY_CAP_BYTES))
    address = max(MEMORY_LIMIT, int((cap_mb or 0) * (1 << 20)) + ADDRESS_HEADROOM)

    core = CORES.get()

    def limit():
        os.sched_setaffinity(0, {core})
        if args.memory_limit:
            resource.setrlimit(resource.RLIMIT_AS, (address, address))

    try:
        return watch_probe(args, reply_path, extra, cap_mb, timeout, limit)
    finally:
        CORES.put(core)


def watch_probe(args, reply_path, extra, cap_mb, timeout, limit):
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        probe = subprocess.Popen([args.probe, reply_path, "--json", *extra], stdout=out, stderr=err, text=True,
                                 preexec_fn=limit, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        started, over = time.monotonic(), 0
        while probe.poll() is None:
            if time.monotonic() - started > timeout:
                probe.kill()
                probe.wait()
                return {"failed": "no answer within %d s" % timeout}
            if cap_mb is not None:
                over = max(over, resident_mb(probe.pid))
                if over > cap_mb:
                    probe.kill()
                    probe.wait()
                    return {"failed": "stopped at %.0f MB, over its cap of %.0f MB" % (over, cap_mb),
                            "peakMB": over}
            time.sleep(WATCH_S)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    for line in reversed(stdout.splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    return {"failed": "exit %d: %s" % (probe.returncode, (stderr.strip().splitlines() or ["no output"])[-1][:120])}


def run_job(args, job, work, sample_peak_mb=None):
    """Writes the job's reply (unless it is a file already), walks it, and removes what it wrote
    unless the replies are kept. With the sample's peak, the walk is stopped past the row's cap."""
    kind, place, how, source, number = job

    def walk(path):
        cap = None
        if sample_peak_mb is not None and kind != "sample":
            added = os.path.getsize(path) - args.sample_bytes
            cap = allowed_peak_mb(sample_peak_mb, added) + PEAK_CAP_MARGIN_MB
        return run_probe(args, path, cap_mb=cap), os.path.getsize(path)

    if isinstance(source, str):
        return walk(source)
    path = os.path.join(work, "%05d.json" % number)
    with open(path, "w", encoding="utf-8") as out:
        out.write(compact(source()))
    try:
        return walk(path)
    finally:
        if not args.keep:
            os.remove(path)


def verdict(row, sample, added=0):
    """Whether the row holds against the sample's figures, and why not; `added` is the bytes the row's
    reply adds to the sample's."""
    if "failed" in row:
        return False, row["failed"]
    why = []
    over = row["peakMB"] - sample["peakMB"]
    if row["peakMB"] > allowed_peak_mb(sample["peakMB"], added):
        why.append("peak +%.0f MB over the sample's for +%.2f MB" % (over, max(0, added) / (1 << 20)))
    per_step = sample["walkMs"] / max(1, sample["steps"])
    if row["walkMs"] > 1.5 * max(sample["walkMs"], per_step * row["steps"]):
        why.append("walk %.0f ms" % row["walkMs"])
    for key, limit in (("dossierMs", OPEN_LIMIT_MS), ("tabMs", OPEN_LIMIT_MS), ("labMs", OPEN_LIMIT_MS),
                       ("busyMs", OPEN_LIMIT_MS), ("openMs", OPEN_LIMIT_MS), ("openPaintMs", STEP_LIMIT_MS),
                       ("stepMs", STEP_LIMIT_MS), ("paintMs", STEP_LIMIT_MS),
                       ("hoverMs", STEP_LIMIT_MS), ("endMs", STEP_LIMIT_MS), ("drawMs", STEP_LIMIT_MS),
                       ("resizeMs", STEP_LIMIT_MS), ("scrollMs", STEP_LIMIT_MS), ("tipMs", STEP_LIMIT_MS),
                       ("tipPaintMs", STEP_LIMIT_MS)):
        value = row.get(key, 0)
        if value > max(limit, 1.5 * sample.get(key, 0)):
            where = {"openMs": "opened", "tipMs": "tipAt", "tipPaintMs": "tipPaintAt"}.get(key)
            why.append("%s %.0f" % (key, value) + (" (%s)" % row[where] if where and row.get(where) else ""))
    return not why, ", ".join(why)


# The figures a held walk must agree on with a walk in real time, and by how much.
AGREEING = ("peakMB", "stepMs", "paintMs", "drawMs", "resizeMs", "tabMs", "endMs", "scrollMs")
AGREEMENT = 0.2
# The frames the real walk paints in a step's draw-in time (5 s at 17 ms a frame): the held walk of the
# check is given as many, so that both take their slowest frame from as many frames; with the held
# walk's usual 6 the real walk's slowest of 294 frames would meet the machine's stray slow turns
# about fifty times as often.
REALTIME_FRAMES = 5000 // 17
# A walk in real time waits out every step's 5 s: a reply of 40 scenes takes over ten minutes.
REALTIME_TIMEOUT_S = 3600
# The check's walks, all at once: each reply held and in real time.
REALTIME_WALKS = 4


def realtime_check(args, sample):
    """The sample and the reply of 40 scenes x 8 signal keys x 100,000 buckets, each walked held and
    in real time; prints both rows and where they differ by more than a fifth."""
    work = tempfile.mkdtemp(prefix="qv-realtime-")
    signals = os.path.join(work, "signals.json")
    with open(signals, "w", encoding="utf-8") as out:
        out.write(compact(signal_join(sample, 40, 8, 100_000)))
    agreed = True
    args.timeout = max(args.timeout, REALTIME_TIMEOUT_S)
    # All four at once, so that each pair meets the same machine; both walks mostly wait.
    with concurrent.futures.ThreadPoolExecutor(REALTIME_WALKS) as pool:
        walks = [(name, pool.submit(run_probe, args, path, ("--frames", str(REALTIME_FRAMES))),
                  pool.submit(run_probe, args, path, ("--realtime",)))
                 for name, path in (("sample", SAMPLE), ("40 x 8 x 100,000", signals))]
    for name, held, real in walks:
        held, real = held.result(), real.result()
        print("%s held: %s" % (name, json.dumps(held)))
        print("%s real: %s" % (name, json.dumps(real)))
        for key in AGREEING:
            a, b = held.get(key, 0), real.get(key, 0)
            # Figures under the step bound's tenth are noise on either side.
            if max(a, b) > STEP_LIMIT_MS / 10 and abs(a - b) > AGREEMENT * max(a, b):
                agreed = False
                print("  %s differs: held %.1f, real %.1f" % (key, a, b))
    return 0 if agreed else 1


KINDS = "list,text,absent,shape,product,join,content,order,number,sheet,key"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--probe", default=os.path.join(ROOT, "build/bench/tools/report-walk/qv_report_walk"))
    parser.add_argument("--large-report", default=os.path.join(ROOT, "build/bench/tools/large-report/qv_large_report"))
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--only", help="grow only the places whose name, or the way they are grown (the how column), "
                        "matches this expression")
    parser.add_argument("--kinds", default=KINDS, help="the kinds of rows to run, of " + KINDS)
    parser.add_argument("--text-size", type=int, default=100_000)
    parser.add_argument("--list-bytes", type=int, default=1_000_000)
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--no-absent", dest="absent", action="store_false")
    parser.add_argument("--no-shapes", dest="shapes", action="store_false")
    parser.add_argument("--samples", type=int, default=3, help="sample rows run among the others")
    parser.add_argument("--per-kind", type=int, default=0,
                        help="at most this many rows of each kind, spread evenly over it (0: all)")
    parser.add_argument("--no-rerun", dest="rerun", action="store_false",
                        help="do not run rows that are over again one at a time")
    parser.add_argument("--realtime-check", action="store_true",
                        help="only walk the sample and the 320-signal reply held and in real time, and compare")
    parser.add_argument("--no-memory-limit", dest="memory_limit", action="store_false",
                        help="run rows without the address-space limit (a probe built with AddressSanitizer)")
    parser.add_argument("--keep", help="keep the grown replies in this folder")
    parser.add_argument("--tsv", help="also write the table here")
    args = parser.parse_args()

    with open(SAMPLE, encoding="utf-8") as file:
        sample = json.load(file)
    share_cores(max(args.jobs, REALTIME_WALKS if args.realtime_check else 1))
    if args.realtime_check:
        return realtime_check(args, sample)
    work = args.keep or tempfile.mkdtemp(prefix="qv-sweep-")
    os.makedirs(work, exist_ok=True)

    kinds = args.kinds.split(",")
    places = [v for v in list(variants(args, sample)) + list(family_variants(args, sample))
              if v[0] in kinds and (not args.only or re.search(args.only, v[1]) or re.search(args.only, str(v[2])))]
    if args.per_kind:
        chosen = []
        for kind in kinds:
            of_kind = [v for v in places if v[0] == kind]
            step = max(1.0, len(of_kind) / args.per_kind)
            chosen += [of_kind[int(i * step)] for i in range(min(args.per_kind, len(of_kind)))]
        places = chosen
    jobs = []  # (kind, place, how, reply file or its maker, number)
    for kind, place, how, make in places:
        jobs.append((kind, place, how, make, len(jobs)))
    if args.shapes and "shape" in kinds and os.path.exists(args.large_report) and not args.only:
        for option, count in LARGE_SHAPES:
            path = os.path.join(work, "shape%s.json" % option)
            if subprocess.run([args.large_report, path, option, str(count)], capture_output=True).returncode == 0:
                jobs.append(("shape", option, str(count), path, len(jobs)))
    # The sample's own rows, spread through the run so they meet the same machine.
    args.samples = max(1, args.samples)  # the first sample sets the rows' memory caps
    spread_at = max(1, len(jobs) // args.samples)
    for index in range(args.samples):
        jobs.insert(min(len(jobs), index * (spread_at + 1)), ("sample", "(sample)", "-", SAMPLE, -1))

    print("%d places, %d rows, %d at once" % (len(places), len(jobs), args.jobs), file=sys.stderr, flush=True)
    rows = [None] * len(jobs)
    sizes = [0] * len(jobs)
    # The rows are written compact: what a row adds is measured against the sample written the same way.
    sample_bytes = args.sample_bytes = size_of(sample)
    # Every row as it ends, so a long sweep can be read while it runs.
    with open(os.path.join(work, "rows.jsonl"), "w", encoding="utf-8") as log, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        def logged(index):
            log.write(json.dumps({"kind": jobs[index][0], "place": jobs[index][1], "how": jobs[index][2],
                                  "bytes": sizes[index], **rows[index]}) + "\n")
            log.flush()

        # The first sample walks alone first: its peak sets every other row's memory cap.
        rows[0], sizes[0] = run_job(args, jobs[0], work)
        logged(0)
        sample_peak = rows[0].get("peakMB") if "failed" not in rows[0] else None
        futures = {pool.submit(run_job, args, job, work, sample_peak): index
                   for index, job in enumerate(jobs) if index > 0}
        for finished, future in enumerate(concurrent.futures.as_completed(futures), 2):
            index = futures[future]
            rows[index], sizes[index] = future.result()
            logged(index)
            if finished % 25 == 0:
                print("%d/%d" % (finished, len(jobs)), file=sys.stderr, flush=True)

    samples = [row for job, row in zip(jobs, rows) if job[0] == "sample" and "failed" not in row]
    if not samples:
        print("the sample itself did not walk: %s" % rows[0], file=sys.stderr)
        return 1
    base = {key: statistics.median(row[key] for row in samples) for key in samples[0]
            if isinstance(samples[0][key], (int, float))}

    # A row over its bounds in the crowd is run again alone before it counts as over.
    rerun = [False] * len(jobs)
    if args.rerun:
        for index, (job, row) in enumerate(zip(jobs, rows)):
            if job[0] != "sample" and not verdict(row, base, sizes[index] - sample_bytes)[0] \
                    and "failed" not in row:
                rows[index], sizes[index] = run_job(args, job, work, base["peakMB"])
                rerun[index] = True

    columns = ["kind", "place", "how", "MB", "peakMB", "walkMs", "steps", "stepMs", "paintMs", "labMs",
               "dossierMs", "tabMs", "tab", "endMs", "hoverMs", "busyMs", "drawMs", "resizeMs", "scrollMs",
               "screens", "openMs", "openPaintMs", "openers", "pressed", "tipMs", "tipPaintMs", "tips", "held",
               "why"]
    lines = ["\t".join(columns)]
    families = {}
    for index, (job, row) in enumerate(zip(jobs, rows)):
        ok, why = verdict(row, base, sizes[index] - sample_bytes)
        if job[0] != "sample":
            family = families.setdefault(job[0], [0, 0])
            family[0] += 1
            family[1] += ok
        cells = [job[0], job[1], job[2], "%.2f" % (sizes[index] / 1e6)]
        for key in columns[4:-2]:
            value = row.get(key, "")
            cells.append("%.0f" % value if isinstance(value, float) else str(value))
        cells += ["yes" if ok else "NO", why + (" (alone)" if rerun[index] else "")]
        lines.append("\t".join(cells))
    table = "\n".join(lines)
    print(table)
    counted = sum(run for run, _ in families.values())
    held = sum(ok for _, ok in families.values())
    per_family = ", ".join("%s %d/%d" % (kind, ok, run) for kind, (run, ok) in families.items())
    grown = len({(job[0], job[1]) for job in jobs if job[0] != "sample"})
    summary = "places grown %d, rows run %d, rows held %d, rows failed %d [%s] (sample: walk %.0f ms, " \
              "step %.0f ms, tab %.0f ms, draw %.0f ms, scroll %.0f ms, opening %.0f ms, peak %.0f MB, " \
              "openers %d, pressed %d)" % (
                  grown, counted, held, counted - held, per_family, base["walkMs"], base["stepMs"],
                  base["tabMs"], base.get("drawMs", 0), base.get("scrollMs", 0), base.get("openMs", 0),
                  base["peakMB"], base.get("openers", 0), base.get("pressed", 0))
    print(summary)
    if args.tsv:
        with open(args.tsv, "w", encoding="utf-8") as out:
            out.write(table + "\n# " + summary + "\n")
    return 0 if held == counted else 1


if __name__ == "__main__":
    sys.exit(main())
