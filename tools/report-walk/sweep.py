#!/usr/bin/env python3
"""Grows the sample report in every place, one place at a time, and walks the real report window over
each grown reply with qv_report_walk, several at once, printing one table.

Places grown:
  - every list of the sample (every array path, indices taken as one): its first instance grown to
    about --list-bytes, once by repeating its last entry ("last") and once with empty objects ("{}");
  - every text of the sample (every string path): its first instance made --text-size characters
    long, once as words with spaces ("words") and once without a space ("solid");
  - the members the readers look for that the sample lacks (key names read from the readers'
    sources), added under "results" as a list of empty objects and as a long text;
  - the large-report tool's shapes (older shapes of the reply, many scenes, long plans, ...).

Each row holds when: peak memory is under 512 MB; the whole walk takes at most 1.5 times the
sample's, per step (a reply with more scenes takes more steps); no tab, dossier or chart builder
opening takes over 300 ms, and no step, paint, hover or jump over 100 ms - or, on a busy machine,
over 1.5 times what the sample's own row took in the same run. Times are the window thread's CPU
time.

  tools/report-walk/sweep.py --probe build/bench/tools/report-walk/qv_report_walk [--jobs 4]
      [--only REGEX] [--kinds list,text,absent,shape] [--text-size 100000] [--list-bytes 1000000] [--no-absent] [--no-shapes]
      [--large-report build/bench/tools/large-report/qv_large_report] [--keep DIR] [--tsv OUT]
"""

import argparse
import concurrent.futures
import json
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLE = os.path.join(ROOT, "resources", "sample-report-payload.json")
READERS = ["src/core/report", "src/core/exhibits", "src/core/insights", "src/core/stage", "src/core/charts",
           "src/core/signallab", "src/core/reveal"]
LARGE_SHAPES = [("--long-deltas", 20000), ("--long-plan", 2000), ("--long-lists", 2000), ("--scenes", 200),
                ("--repeated-labels", 2000), ("--older-taxonomy", 20000), ("--loops-and-episodes", 4000),
                ("--long-evidence", 20000), ("--signal-names", 20000), ("--long-headline", 1000000)]
MEMORY_LIMIT = 6 << 30  # a row past this fails at once rather than take the machine down
PEAK_LIMIT_MB = 512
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


def run_probe(args, reply_path):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))

    try:
        done = subprocess.run([args.probe, reply_path, "--json"], capture_output=True, text=True,
                              timeout=args.timeout, preexec_fn=limit,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except subprocess.TimeoutExpired:
        return {"failed": "no answer within %d s" % args.timeout}
    for line in reversed(done.stdout.splitlines()):
        if line.startswith("{"):
            return json.loads(line)
    return {"failed": "exit %d: %s" % (done.returncode, (done.stderr.strip().splitlines() or ["no output"])[-1][:120])}


def verdict(row, sample):
    if "failed" in row:
        return False, row["failed"]
    why = []
    if row["peakMB"] >= PEAK_LIMIT_MB:
        why.append("peak %.0f MB" % row["peakMB"])
    per_step = sample["walkMs"] / max(1, sample["steps"])
    if row["walkMs"] > 1.5 * max(sample["walkMs"], per_step * row["steps"]):
        why.append("walk %.0f ms" % row["walkMs"])
    for key, limit in (("dossierMs", OPEN_LIMIT_MS), ("tabMs", OPEN_LIMIT_MS), ("labMs", OPEN_LIMIT_MS),
                       ("busyMs", OPEN_LIMIT_MS), ("stepMs", STEP_LIMIT_MS), ("paintMs", STEP_LIMIT_MS),
                       ("hoverMs", STEP_LIMIT_MS), ("endMs", STEP_LIMIT_MS)):
        value = row.get(key, 0)
        if value > max(limit, 1.5 * sample.get(key, 0)):
            why.append("%s %.0f" % (key, value))
    return not why, ", ".join(why)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--probe", default=os.path.join(ROOT, "build/bench/tools/report-walk/qv_report_walk"))
    parser.add_argument("--large-report", default=os.path.join(ROOT, "build/bench/tools/large-report/qv_large_report"))
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--only", help="grow only the places whose name matches this expression")
    parser.add_argument("--kinds", default="list,text,absent,shape",
                        help="the kinds of rows to run, of list, text, absent and shape")
    parser.add_argument("--text-size", type=int, default=100_000)
    parser.add_argument("--list-bytes", type=int, default=1_000_000)
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--no-absent", dest="absent", action="store_false")
    parser.add_argument("--no-shapes", dest="shapes", action="store_false")
    parser.add_argument("--samples", type=int, default=3, help="sample rows run among the others")
    parser.add_argument("--keep", help="keep the grown replies in this folder")
    parser.add_argument("--tsv", help="also write the table here")
    args = parser.parse_args()

    with open(SAMPLE, encoding="utf-8") as file:
        sample = json.load(file)
    work = args.keep or tempfile.mkdtemp(prefix="qv-sweep-")
    os.makedirs(work, exist_ok=True)

    kinds = set(args.kinds.split(","))
    places = [v for v in variants(args, sample)
              if v[0] in kinds and (not args.only or re.search(args.only, v[1]))]
    jobs = []  # (kind, place, how, path)
    for number, (kind, place, how, make) in enumerate(places):
        path = os.path.join(work, "%04d.json" % number)
        with open(path, "w", encoding="utf-8") as out:
            out.write(compact(make()))
        jobs.append((kind, place, how, path))
    if args.shapes and "shape" in kinds and os.path.exists(args.large_report) and not args.only:
        for option, count in LARGE_SHAPES:
            path = os.path.join(work, "shape%s.json" % option)
            if subprocess.run([args.large_report, path, option, str(count)], capture_output=True).returncode == 0:
                jobs.append(("shape", option, str(count), path))
    # The sample's own rows, spread through the run so they meet the same machine.
    spread = max(1, len(jobs) // max(1, args.samples))
    for index in range(args.samples):
        jobs.insert(min(len(jobs), index * (spread + 1)), ("sample", "(sample)", "-", SAMPLE))

    print("%d places, %d rows, %d at once" % (len(places), len(jobs), args.jobs), file=sys.stderr, flush=True)
    rows = [None] * len(jobs)
    # Every row as it ends, so a long sweep can be read while it runs.
    with open(os.path.join(work, "rows.jsonl"), "w", encoding="utf-8") as log, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_probe, args, job[3]): index for index, job in enumerate(jobs)}
        for finished, future in enumerate(concurrent.futures.as_completed(futures), 1):
            index = futures[future]
            rows[index] = future.result()
            log.write(json.dumps({"kind": jobs[index][0], "place": jobs[index][1], "how": jobs[index][2],
                                  "file": jobs[index][3], **rows[index]}) + "\n")
            log.flush()
            if finished % 25 == 0:
                print("%d/%d" % (finished, len(jobs)), file=sys.stderr, flush=True)

    samples = [row for job, row in zip(jobs, rows) if job[0] == "sample" and "failed" not in row]
    if not samples:
        print("the sample itself did not walk: %s" % rows[0], file=sys.stderr)
        return 1
    base = {key: statistics.median(row[key] for row in samples) for key in samples[0]
            if isinstance(samples[0][key], (int, float))}

    columns = ["kind", "place", "how", "MB", "peakMB", "walkMs", "steps", "stepMs", "paintMs", "labMs",
               "dossierMs", "tabMs", "tab", "endMs", "hoverMs", "busyMs", "held", "why"]
    lines = ["\t".join(columns)]
    held = 0
    counted = 0
    for job, row in zip(jobs, rows):
        ok, why = verdict(row, base)
        if job[0] != "sample":
            counted += 1
            held += ok
        size = os.path.getsize(job[3]) / 1e6
        cells = [job[0], job[1], job[2], "%.2f" % size]
        for key in columns[4:16]:
            value = row.get(key, "")
            cells.append("%.0f" % value if isinstance(value, float) else str(value))
        cells += ["yes" if ok else "NO", why]
        lines.append("\t".join(cells))
    table = "\n".join(lines)
    print(table)
    grown = len({(job[0], job[1]) for job in jobs if job[0] != "sample"})
    summary = "places grown %d, rows run %d, rows held %d, rows failed %d (sample: walk %.0f ms, step %.0f ms, " \
              "tab %.0f ms, peak %.0f MB)" % (grown, counted, held, counted - held, base["walkMs"], base["stepMs"],
                                              base["tabMs"], base["peakMB"])
    print(summary)
    if args.tsv:
        with open(args.tsv, "w", encoding="utf-8") as out:
            out.write(table + "\n# " + summary + "\n")
    return 0 if held == counted else 1


if __name__ == "__main__":
    sys.exit(main())
