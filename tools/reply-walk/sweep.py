#!/usr/bin/env python3
"""Grows every place of the service's replies, one at a time, and walks each through the window.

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
Each file is walked by `qv_reply_walk` in a process of its own (so each row's peak is its own),
several at once, and one table row is printed per grown place after the sound reply's own row.

  tools/reply-walk/sweep.py BUILD_DIR [--jobs N] [--kinds a,b] [--out DIR] [--text-size BYTES]

A row holds when its peak stays under 512 MB and the window's thread is never busy over 300 ms at
once; "view" tells apart the view's own cost (the longest stretch after the reply was read) from
the fetch and read of the reply on the window's thread.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

KINDS = ["account", "reads", "job", "who-is-who", "ask", "chat", "deep-analysis", "memory-lane", "pre-report"]
CAP = 16 * 1024 * 1024
# What a grown reply stays under: the cap less room for the rest of the reply and for rounding.
ROOM = 64 * 1024
TEXT = 1_000_000
DEPTH = 1000
PEAK_MB = 512
BUSY_MS = 300
UNKNOWN = "qv_sweep_unknown"
# A job's event stream: its frames are what grows. The client's frame reader keeps at most 1 MiB
# (in UTF-16 code units) of a frame that has not closed, and ends the stream with a decoding failure
# past that; a place of a frame is grown to just under it, and once past it.
KINDS = KINDS + ["job-events"]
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


def variants(kind, body):
    """(place, how, bytes) for each grown reply of a kind."""
    if kind == "job-events":
        return event_variants(body)
    if kind == "deep-analysis":
        text = body.decode("utf-8", "replace")
        words = (text + "\n\n" + "word " * (TEXT // 5))[:TEXT]
        lines = (text + "\n\n" + "\n".join(["a line of analysis text"] * (TEXT // 24)))[:TEXT]
        size = f"{TEXT / 1e6:g} MB"
        return [
            ("(text)", f"text to {size}, no line break", words.encode()),
            ("(text)", f"text to {size}, short lines", lines.encode()),
            ("(text)", f"text to {size} unbroken", (text + "x" * TEXT)[:TEXT].encode()),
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


def walk(tool, kind, path, timeout):
    try:
        done = subprocess.run([tool, kind, path], capture_output=True, text=True, timeout=timeout,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except subprocess.TimeoutExpired:
        return {"error": f"over {timeout} s"}
    for line in reversed(done.stdout.splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    return {"error": f"exit {done.returncode}: " + (done.stderr.strip().splitlines() or [""])[-1][:80]}


def verdict(row):
    if "error" in row:
        return "failed", "failed"
    peak_ok = row["peakMiB"] * 1024 * 1024 < PEAK_MB * 1000 * 1000
    whole = peak_ok and max(row["readBusyMs"], row["viewBusyMs"]) <= BUSY_MS and not row["timedOut"]
    view = peak_ok and row["viewBusyMs"] <= BUSY_MS and not row["timedOut"]
    return ("held" if whole else "failed"), ("held" if view else "failed")


def main():
    global TEXT
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the benchmark build folder (build/bench)")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--out", help="keep the grown replies here")
    parser.add_argument("--match", default="", help="only places whose name matches this expression")
    parser.add_argument("--timeout", type=int, default=180)
    parser.add_argument("--tool", help="another build of qv_reply_walk (an older one, to compare)")
    parser.add_argument("--text-size", type=int, default=TEXT,
                        help="how long a grown text is (1 MB unless told; up to the cap less the rest of the reply)")
    args = parser.parse_args()
    TEXT = min(args.text_size, CAP - ROOM)
    tool = args.tool or os.path.join(args.build, "tools", "reply-walk", "qv_reply_walk")
    work = args.out or tempfile.mkdtemp(prefix="reply-walk-")
    os.makedirs(work, exist_ok=True)

    jobs = []
    for kind in args.kinds.split(","):
        sound = os.path.join(work, f"{kind}.sound.json")
        done = subprocess.run([tool, "--sound", kind, sound], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                              capture_output=True, text=True)
        if done.returncode != 0:
            print(f"{kind}: no sound reply ({done.stderr.strip()})", file=sys.stderr)
            continue
        body = open(sound, "rb").read()
        jobs.append((kind, "(sound reply)", "as sent", sound, None))
        for number, (place, how, make) in enumerate(variants(kind, body)):
            if args.match and not re.search(args.match, place):
                continue
            jobs.append((kind, place, how, os.path.join(work, f"{kind}.{number}.json"), make))

    def run(job):
        kind, _, _, path, make = job
        if make is not None:
            with open(path, "wb") as out:
                out.write(make() if callable(make) else make)
        try:
            return walk(tool, kind, path, args.timeout)
        finally:
            if make is not None and not args.out:
                os.remove(path)

    print(f"{'reply':<14} {'place':<44} {'how':<36} {'peak MB':>8} {'read ms':>8} {'parse ms':>8} "
          f"{'view ms':>8}  {'whole':<6} {'view':<6} outcome")
    rows = held = view_held = 0
    places_grown = sum(1 for job in jobs if job[1] != "(sound reply)")
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = pool.map(run, jobs)
        for (kind, place, how, _, _), row in zip(jobs, results):
            whole, view = verdict(row)
            if kind == "job-events":
                whole, view = events_verdict(row, how, whole, view)
            rows += 1
            held += whole == "held"
            view_held += view == "held"
            if "error" in row:
                print(f"{kind:<14} {place[:44]:<44} {how[:36]:<36} {'':>8} {'':>8} {'':>8} {'':>8}  "
                      f"{whole:<6} {view:<6} {row['error']}", flush=True)
            else:
                print(f"{kind:<14} {place[:44]:<44} {how[:36]:<36} {row['peakMiB']:8.0f} {row['readBusyMs']:8d} "
                      f"{row['readerMs']:8d} {row['viewBusyMs']:8d}  {whole:<6} {view:<6} {row['outcome']}", flush=True)
    print(f"\nplaces grown: {places_grown}, rows run: {rows}, rows held: {held} "
          f"(held in the view alone: {view_held})")


if __name__ == "__main__":
    main()
