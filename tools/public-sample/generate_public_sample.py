#!/usr/bin/env python3
"""Writes the public sample report's three resources: the article about Nora and Eli (a fictional
couple), its chart data, and the per-signal run.

  resources/public-sample-report.json      the article: title, disclosure, limitations, counts, sections
  resources/public-sample-chart-data.json  the label progression the signal lab reads, the two
                                           participants' labels and the inline charts' day series
  resources/signal-run.json                weekly curves of a dozen signals for both people, as bytes

Everything comes from one simulated day-by-day history, so the article's counts, the lab's days and
the chart series agree. The random source is seeded: the output is the same on every run. This
sample is unrelated to the built-in sample read ("sample", tools/sample-report/).

Usage: generate_public_sample.py [resources folder]   (default: resources/ beside tools/)
"""

import base64
import datetime as dt
import json
import math
import random
import sys
from pathlib import Path

SEED = 20240331
YOU, THEM = "Nora", "Eli"
START = dt.date(2023, 2, 6)
END = dt.date(2024, 3, 31)
# Stretches with no messages at all: a hiking trip without signal, and the two weeks after the
# December fight.
SILENT = [(dt.date(2023, 8, 12), dt.date(2023, 8, 28)), (dt.date(2023, 12, 9), dt.date(2023, 12, 27))]

# Phases: (first day, name, mean messages per day for Nora, for Eli).
PHASES = [
    (dt.date(2023, 2, 6), "spark", 19, 17),
    (dt.date(2023, 5, 15), "settling", 15, 13),
    (dt.date(2023, 9, 4), "friction", 14, 9),
    (dt.date(2023, 12, 28), "repair", 13, 11),
    (dt.date(2024, 2, 5), "steady", 14, 13),
]

# Per-message rate of each label per phase, for Nora and for Eli.
#                                spark settling friction repair steady
LABELS = {
    "emotion.affection":          ([.20, .15, .07, .12, .16], [.22, .14, .05, .10, .15]),
    "emotion.joy":                ([.12, .09, .03, .06, .09], [.11, .08, .03, .05, .09]),
    "act.reassure":               ([.04, .04, .05, .07, .05], [.04, .03, .02, .05, .04]),
    "act.apologize":              ([.01, .01, .04, .06, .02], [.01, .01, .02, .05, .02]),
    "act.repair_attempt":         ([.01, .02, .07, .09, .03], [.01, .01, .03, .07, .03]),
    "repair.accept":              ([.01, .01, .01, .04, .02], [.01, .01, .01, .03, .02]),
    "heal.appreciation_respect":  ([.03, .03, .02, .05, .04], [.03, .02, .01, .04, .04]),
    "emotion.anxiety":            ([.02, .03, .07, .04, .02], [.01, .02, .03, .02, .02]),
    "need.reassurance_security":  ([.02, .03, .08, .05, .02], [.01, .01, .02, .02, .01]),
    "need.attention_time":        ([.01, .03, .06, .04, .02], [.01, .01, .01, .01, .01]),
    "need.respect":               ([.01, .01, .02, .02, .01], [.01, .02, .04, .02, .01]),
    "act.plan":                   ([.08, .06, .03, .05, .08], [.07, .05, .02, .04, .07]),
    "topic.work_stress":          ([.02, .03, .04, .03, .02], [.03, .05, .09, .05, .04]),
    "act.question":               ([.19, .17, .15, .16, .17], [.17, .13, .08, .12, .15]),
    "act.withdraw_silence":       ([.00, .01, .02, .01, .00], [.00, .02, .09, .04, .01]),
    "harm.stonewalling":          ([.00, .00, .01, .01, .00], [.00, .01, .06, .02, .01]),
    "harm.dismissive":            ([.00, .01, .02, .01, .00], [.00, .01, .05, .02, .01]),
    "emotion.anger":              ([.00, .01, .06, .02, .01], [.00, .01, .05, .02, .01]),
    "harm.criticism":             ([.00, .01, .06, .02, .01], [.00, .02, .05, .02, .01]),
    "harm.defensiveness":         ([.00, .02, .04, .02, .01], [.01, .02, .07, .03, .01]),
    "harm.blame_shift":           ([.00, .01, .03, .01, .00], [.00, .01, .05, .02, .00]),
    "dynamics.escalation":        ([.00, .01, .05, .01, .00], [.00, .01, .04, .01, .00]),
    "act.demand":                 ([.00, .01, .04, .02, .01], [.00, .01, .02, .01, .00]),
}
# The report's own free-text signals, each the union of a few vocabulary labels of one message.
AFFECTION_FROM = ["emotion.affection", "act.reassure"]
REPAIR_FROM = ["act.repair_attempt", "act.apologize", "repair.accept"]
ESCALATION_FROM = ["emotion.anger", "harm.criticism", "harm.defensiveness", "harm.blame_shift",
                   "dynamics.escalation", "act.demand"]

# The fights: (day, how much heavier the conflict labels run that day).
FLARES = [(dt.date(2023, 6, 18), 2.5), (dt.date(2023, 9, 22), 3.0), (dt.date(2023, 10, 30), 2.5),
          (dt.date(2023, 12, 8), 4.0), (dt.date(2024, 2, 20), 1.8)]

RUN_KEYS = ["emotion.affection", "emotion.joy", "act.reassure", "act.repair_attempt", "act.apologize",
            "repair.accept", "need.reassurance_security", "act.withdraw_silence", "harm.stonewalling",
            "harm.criticism", "harm.defensiveness", "dynamics.escalation"]


def poisson(rng, mean):
    # Knuth's method is plenty for the small means used here.
    limit, k, p = math.exp(-mean), 0, 1.0
    while True:
        p *= rng.random()
        if p <= limit:
            return k
        k += 1


def binomial(rng, n, p):
    return sum(1 for _ in range(n) if rng.random() < p)


def phase_at(day):
    index = 0
    for i, (first, _, _, _) in enumerate(PHASES):
        if day >= first:
            index = i
    return index


def flare_at(day):
    weight = 1.0
    for when, strength in FLARES:
        distance = abs((day - when).days)
        if distance <= 3:
            weight = max(weight, 1 + (strength - 1) * (1 - distance / 4))
    return weight


def simulate():
    rng = random.Random(SEED)
    days = []
    day = START
    while day <= END:
        if any(a <= day <= b for a, b in SILENT):
            day += dt.timedelta(days=1)
            continue
        phase = phase_at(day)
        _, _, mean_you, mean_them = PHASES[phase]
        weekend = day.weekday() >= 5
        flare = flare_at(day)
        sent = {
            "you": poisson(rng, mean_you * (1.25 if weekend else 1.0) * (1.3 if flare > 1 else 1.0)),
            "them": poisson(rng, mean_them * (1.2 if weekend else 1.0) * (0.8 if flare > 2 else 1.0)),
        }
        # Now and then one of them sends nothing on a day the other writes.
        if rng.random() < 0.04:
            sent["them"] = 0
        elif rng.random() < 0.02:
            sent["you"] = 0
        counts = {"you": {}, "them": {}}
        for side, rates_index in (("you", 0), ("them", 1)):
            for label, rates in LABELS.items():
                rate = rates[rates_index][phase]
                if label in ESCALATION_FROM or label in ("harm.stonewalling", "act.withdraw_silence",
                                                          "harm.dismissive"):
                    rate *= flare
                if label in REPAIR_FROM and flare > 1:
                    rate *= 1 + (flare - 1) * 0.6
                counts[side][label] = binomial(rng, sent[side], min(rate, 0.9))
            # A message carries the report's own signal when it carries any of its labels; a share
            # of the overlap keeps the free-text counts below the sum of their parts.
            counts[side]["Affection"] = min(sent[side], round(sum(counts[side][l] for l in AFFECTION_FROM) * 0.85))
            counts[side]["Repair"] = min(sent[side], round(sum(counts[side][l] for l in REPAIR_FROM) * 0.8))
        days.append({"date": day, "sent": sent, "counts": counts})
        day += dt.timedelta(days=1)
    return days


def share(count, sent):
    return round(count / sent, 4) if sent else 0


def rolling(values, weights, radius):
    out = []
    for i in range(len(values)):
        lo, hi = max(0, i - radius), min(len(values), i + radius + 1)
        w = sum(weights[lo:hi])
        out.append(sum(values[lo:hi]) / w if w else None)
    return out


def chart_data(days):
    labels = list(LABELS) + ["Affection", "Repair"]
    progression = {
        "x": [d["date"].isoformat() for d in days],
        "labels": [{"label": label, "display_label": label if label[0].isupper() else None}
                   for label in labels],
        "sender_message_counts": {"you": [d["sent"]["you"] for d in days],
                                  "partner": [d["sent"]["them"] for d in days]},
        "by_sender_counts": {
            "you": {label: [d["counts"]["you"][label] for d in days] for label in labels},
            "partner": {label: [d["counts"]["them"][label] for d in days] for label in labels},
        },
        "by_sender": {
            "you": {"Affection": [share(d["counts"]["you"]["Affection"], d["sent"]["you"]) for d in days]},
            "partner": {"Affection": [share(d["counts"]["them"]["Affection"], d["sent"]["them"]) for d in days]},
        },
    }
    for entry in progression["labels"]:
        if entry["display_label"] is None:
            del entry["display_label"]

    escalation, repair = [], []
    for d in days:
        total = d["sent"]["you"] + d["sent"]["them"]
        # Conflict labels overlap within a message; about two in three heated labels are a message of
        # their own.
        heated = min(total, round(sum(d["counts"][side][l] for side in ("you", "them") for l in ESCALATION_FROM)
                                  * 0.65))
        escalation.append(round(heated / total * 100, 2) if total else None)
    heat = [sum(d["counts"][s][l] for s in ("you", "them") for l in ESCALATION_FROM) for d in days]
    mends = [d["counts"]["you"]["Repair"] + d["counts"]["them"]["Repair"] for d in days]
    # Repairs per conflict moment over the week around each day, capped at 1.
    for value in rolling(mends, heat, 3):
        repair.append(None if value is None else round(min(value, 1.0), 3))
    return {
        "progression": progression,
        "participantLabels": {"you": YOU, "partner": THEM},
        "timeSeries": {"escalation_density_per_100": escalation, "repair_rate": repair},
    }


def signal_run(days):
    # Weekly rates per person, scaled so each signal's busiest week is 1.
    weeks = {}
    for d in days:
        week = (d["date"] - START).days // 7
        weeks.setdefault(week, []).append(d)
    ordered = [weeks[w] for w in sorted(weeks)]
    series = {}
    for key in RUN_KEYS:
        curves = {}
        for side in ("you", "them"):
            rates = []
            for week in ordered:
                sent = sum(d["sent"][side] for d in week)
                count = sum(d["counts"][side][key] for d in week)
                rates.append(count / sent if sent else 0.0)
            curves[side] = rates
        peak = max(max(curves["you"]), max(curves["them"])) or 1.0
        series[key] = {side: base64.b64encode(bytes(round(v / peak * 255) for v in curves[side])).decode("ascii")
                       for side in ("you", "them")}
    return {"source": f"{YOU} and {THEM}, weekly rates over {len(ordered)} weeks of the public sample",
            "order": RUN_KEYS, "series": series}


def report(days):
    total = sum(d["sent"]["you"] + d["sent"]["them"] for d in days)
    span = (days[-1]["date"] - days[0]["date"]).days + 1
    flares = sum(1 for _, strength in FLARES if strength >= 2.5)
    return {
        "title": f"The Quorvel: {YOU} and {THEM}, fourteen months in messages",
        "disclosure": (f"This is a sample report. {YOU} and {THEM} are not real people: their conversation was "
                       "written for this page, and every figure below was measured from it the same way a read "
                       "of your own messages is measured."),
        "limitations": ("Messages show what was written, not what was said in person, on calls or in the silences "
                        "between. A signal counts how often a kind of message appears; it cannot say why it "
                        "appeared, and a quiet stretch can mean a trip, a busy month or a cold shoulder."),
        "messageCount": total,
        "days": span,
        "sections": [
            {"id": "nora-and-eli", "title": f"{YOU} and {THEM}",
             "paragraphs": [
                 f"{YOU} and {THEM} met in February 2023 and wrote to each other almost every day for fourteen "
                 f"months: {total:,} messages over {span} days, with two long quiet stretches.",
                 f"The first spring is fast and light. {YOU} writes a little more than {THEM}, and both of them "
                 "ask questions, make plans and send small signs of affection at about the same rate.",
                 f"From September the conversation heats up. There are {flares} clear flare-ups in the year, "
                 "each a day or two of sharper words, and the one in December is followed by two weeks of "
                 "silence."]},
            {"id": "emotional-dynamics-warm-fast-and-poorly-cooled",
             "title": "Emotional dynamics: warm, fast and poorly cooled",
             "paragraphs": [
                 "Warmth arrives quickly in this conversation, and so does heat. What lags behind is cooling "
                 "down: after most autumn arguments the repair comes a day or more later, when it comes.",
                 f"{YOU} makes most of the first moves to mend things. {THEM} tends to go quiet, then accept the "
                 "repair once it is offered, which ends the argument without settling it.",
                 "After the December silence the pattern changes: repair attempts rise on both sides and start "
                 "arriving on the same day as the conflict they answer."]},
            {"id": "green-lights", "title": "Green lights",
             "paragraphs": [
                 "Affection never disappears, even in the hardest months. It dips in the autumn and comes back "
                 "in the new year to nearly where it started.",
                 f"{THEM}'s warmth follows {YOU}'s closely: on days when she is affectionate he usually is too, "
                 "which is one of the steadier signs in the whole read.",
                 "Plans return as well. By March both of them are making plans again at their springtime rate."]},
            {"id": "where-it-catches", "title": "Where it catches",
             "paragraphs": [
                 f"Most arguments start from the same place: {YOU} asks for time or reassurance while {THEM} is "
                 "under pressure at work, and he answers by pulling back.",
                 f"Criticism and defensiveness travel together here. When one rises in {YOU}'s messages it rises "
                 f"in {THEM}'s within a day."]},
            {"id": "what-to-watch", "title": "What to watch",
             "paragraphs": [
                 "The spring of 2024 looks steady, but the conversation has only a few weeks of it. The early "
                 "sign to watch is the same as before: a need for attention met with silence.",
                 "The signal lab below holds every day of the read. Pick a signal, compare the two of them, and "
                 "look at any stretch you like."]},
        ],
    }


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    days = simulate()
    outputs = {
        "public-sample-report.json": report(days),
        "public-sample-chart-data.json": chart_data(days),
        "signal-run.json": signal_run(days),
    }
    for name, document in outputs.items():
        indent = 2 if name == "public-sample-report.json" else None
        text = json.dumps(document, indent=indent, ensure_ascii=False, separators=None if indent else (",", ":"))
        (folder / name).write_text(text + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
