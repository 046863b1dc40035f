"""The simulated day-by-day history behind the sample report: two people, their phases, the labels
their messages carry, and the readings derived directly from the days (label progression, weekly
timeline, flow points) together with the quoted messages."""

import datetime as dt
import math
import random

SEED = 20250629
YOU, THEM = "Sam", "Jordan"
START = dt.date(2025, 3, 3)  # a Monday
DAYS = 119  # 17 whole weeks, to Sunday 29 June 2025
COMPLETED_AT = "2025-06-30T08:42:17.512Z"

# Phases of the relationship: (first day index, name, mean messages per day for Sam, for Jordan).
PHASES = [
    (0, "early_warmth", 16, 15),
    (28, "drift", 13, 10),
    (56, "rupture", 11, 4),
    (70, "repair", 12, 8),
    (98, "recovery", 13, 12),
]
RUPTURE_DAY = 61  # Saturday 3 May 2025: the fight about the missed dinner
JORDAN_SILENT_DAYS = {62, 63, 66}

# Per-message rate of each label, per phase, for Sam and for Jordan.
#            early   drift  rupture repair recovery
LABELS = {
    "emotion.affection":          ([.22, .15, .06, .12, .18], [.22, .12, .03, .07, .16]),
    "emotion.joy":                ([.12, .08, .02, .05, .10], [.13, .07, .02, .04, .10]),
    "emotion.gratitude":          ([.05, .04, .02, .05, .06], [.05, .03, .01, .03, .06]),
    "act.appreciate":             ([.07, .05, .02, .05, .07], [.06, .03, .01, .03, .06]),
    "act.reassure":               ([.05, .05, .04, .07, .05], [.05, .03, .01, .03, .05]),
    "act.apologize":              ([.01, .02, .06, .07, .02], [.01, .01, .02, .05, .02]),
    "act.repair_attempt":         ([.01, .03, .10, .11, .03], [.01, .01, .03, .07, .03]),
    "repair.apology_full":        ([.00, .01, .03, .04, .01], [.00, .00, .01, .03, .01]),
    "repair.apology_partial":     ([.01, .02, .04, .03, .01], [.01, .02, .03, .03, .01]),
    "repair.accept":              ([.01, .01, .01, .03, .02], [.01, .01, .01, .04, .03]),
    "repair.request_reset":       ([.00, .01, .04, .03, .01], [.00, .01, .02, .02, .01]),
    "heal.validation_reflect":    ([.03, .03, .05, .06, .04], [.03, .02, .01, .03, .04]),
    "heal.empathy_statement":     ([.03, .03, .04, .05, .04], [.03, .02, .01, .03, .04]),
    "heal.take_responsibility":   ([.01, .01, .04, .04, .02], [.01, .01, .01, .03, .02]),
    "dynamics.deescalation":      ([.01, .02, .05, .04, .02], [.01, .01, .02, .03, .02]),
    "emotion.anxiety":            ([.02, .04, .09, .06, .03], [.01, .03, .04, .03, .02]),
    "emotion.sadness":            ([.01, .03, .08, .05, .02], [.01, .02, .04, .03, .02]),
    "need.reassurance_security":  ([.02, .04, .09, .06, .03], [.01, .02, .02, .02, .02]),
    "need.support_help":          ([.02, .03, .04, .03, .02], [.02, .04, .02, .02, .02]),
    "need.autonomy_space":        ([.00, .01, .01, .01, .01], [.01, .03, .08, .04, .02]),
    "act.plan":                   ([.08, .05, .02, .04, .08], [.08, .04, .01, .03, .08]),
    "topic.plans_commitment":     ([.04, .03, .02, .03, .05], [.04, .02, .01, .02, .05]),
    "need.attention_time":        ([.02, .04, .06, .05, .02], [.01, .01, .01, .01, .01]),
    "need.respect":               ([.01, .01, .03, .02, .01], [.01, .02, .04, .02, .01]),
    "topic.work_stress":          ([.02, .03, .03, .02, .02], [.04, .09, .06, .05, .04]),
    "topic.intimacy_nonsexual":   ([.03, .02, .01, .02, .03], [.03, .02, .00, .01, .03]),
    "act.question":               ([.20, .18, .16, .17, .18], [.18, .11, .06, .10, .16]),
    "act.inform":                 ([.18, .18, .15, .16, .18], [.20, .22, .25, .22, .20]),
    "act.request":                ([.04, .05, .06, .05, .04], [.04, .04, .03, .04, .04]),
    "act.boundary_set":           ([.00, .01, .02, .02, .01], [.00, .01, .05, .03, .01]),
    "act.withdraw_silence":       ([.00, .01, .02, .01, .00], [.00, .03, .10, .05, .01]),
    "harm.stonewalling":          ([.00, .00, .01, .01, .00], [.00, .02, .08, .03, .01]),
    "repair.ignore":              ([.00, .00, .01, .00, .00], [.00, .02, .06, .03, .01]),
    "emotion.anger":              ([.00, .02, .07, .02, .01], [.00, .02, .06, .02, .01]),
    "harm.criticism":             ([.00, .02, .06, .02, .01], [.00, .02, .05, .02, .01]),
    "harm.defensiveness":         ([.00, .02, .05, .02, .01], [.01, .03, .08, .03, .01]),
    "harm.dismissive":            ([.00, .01, .02, .01, .00], [.00, .02, .06, .02, .01]),
    "harm.blame_shift":           ([.00, .01, .03, .01, .00], [.00, .02, .06, .02, .01]),
    "harm.sarcasm_cutting":       ([.00, .01, .03, .01, .00], [.00, .01, .04, .01, .00]),
    "dynamics.escalation":        ([.00, .01, .05, .01, .00], [.00, .01, .05, .01, .00]),
    "act.demand":                 ([.00, .01, .04, .02, .01], [.00, .01, .02, .01, .00]),
    "act.ultimatum":              ([.00, .00, .01, .00, .00], [.00, .00, .00, .00, .00]),
}

FAMILY = {
    "emotion.affection": "positive_bonding", "emotion.joy": "positive_bonding",
    "emotion.gratitude": "positive_bonding", "act.appreciate": "positive_bonding",
    "act.reassure": "positive_bonding",
    "act.apologize": "repair_reconciliation", "act.repair_attempt": "repair_reconciliation",
    "repair.apology_full": "repair_reconciliation", "repair.apology_partial": "repair_reconciliation",
    "repair.accept": "repair_reconciliation", "repair.request_reset": "repair_reconciliation",
    "heal.validation_reflect": "repair_reconciliation", "heal.empathy_statement": "repair_reconciliation",
    "heal.take_responsibility": "repair_reconciliation", "dynamics.deescalation": "repair_reconciliation",
    "emotion.anxiety": "vulnerability_markers", "emotion.sadness": "vulnerability_markers",
    "need.reassurance_security": "vulnerability_markers", "need.support_help": "vulnerability_markers",
    "need.autonomy_space": "vulnerability_markers",
    "act.plan": "investment_commitment", "topic.plans_commitment": "investment_commitment",
    "need.attention_time": "investment_commitment", "need.respect": "investment_commitment",
    "topic.work_stress": "investment_commitment",
    "topic.intimacy_nonsexual": "intimacy_sexual",
    "act.question": "coordination_context", "act.inform": "coordination_context",
    "act.request": "coordination_context", "act.boundary_set": "coordination_context",
    "act.withdraw_silence": "withdrawal_avoidance", "harm.stonewalling": "withdrawal_avoidance",
    "repair.ignore": "withdrawal_avoidance",
    "emotion.anger": "escalation_conflict", "harm.criticism": "escalation_conflict",
    "harm.defensiveness": "escalation_conflict", "harm.dismissive": "escalation_conflict",
    "harm.blame_shift": "escalation_conflict", "harm.sarcasm_cutting": "escalation_conflict",
    "dynamics.escalation": "escalation_conflict",
    "act.demand": "control_dominance", "act.ultimatum": "control_dominance",
}

# The timeline's per-side signals: each the share of a side's messages carrying any of these labels.
TIMELINE_SIGNALS = {
    "warmth": ["emotion.affection", "emotion.joy", "emotion.gratitude", "act.appreciate", "act.reassure"],
    "repair": ["act.apologize", "act.repair_attempt", "repair.apology_full", "repair.apology_partial",
               "repair.accept", "repair.request_reset", "heal.take_responsibility", "dynamics.deescalation"],
    "conflict": ["emotion.anger", "harm.criticism", "harm.defensiveness", "harm.dismissive", "harm.blame_shift",
                 "harm.sarcasm_cutting", "dynamics.escalation"],
    "withdrawal": ["act.withdraw_silence", "harm.stonewalling", "repair.ignore"],
    "vulnerability": ["emotion.anxiety", "emotion.sadness", "need.reassurance_security", "need.support_help"],
    "planning": ["act.plan", "topic.plans_commitment"],
    "curiosity": ["act.question"],
}

rng = random.Random(SEED)


def day(i):
    return START + dt.timedelta(days=i)


def iso_day(i):
    return day(i).isoformat()


def day_ms(i):
    return int(dt.datetime(day(i).year, day(i).month, day(i).day, tzinfo=dt.timezone.utc).timestamp() * 1000)


def at_ms(i, hour, minute=0, second=0):
    return day_ms(i) + ((hour * 60 + minute) * 60 + second) * 1000


def iso_at(ms):
    return dt.datetime.fromtimestamp(ms / 1000, dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def phase_of(i):
    index = 0
    for n, (first, *_rest) in enumerate(PHASES):
        if i >= first:
            index = n
    return index


def poisson(mean):
    # Knuth's method; means here are small.
    limit, k, p = math.exp(-mean), 0, 1.0
    while True:
        p *= rng.random()
        if p <= limit:
            return k
        k += 1


def binomial(n, p):
    return sum(1 for _ in range(n) if rng.random() < p)


def ratio(a, b, digits=4):
    return round(a / b, digits) if b else 0


# --------------------------------------------------------------------------- the simulated history

def simulate():
    days = []
    for i in range(DAYS):
        phase = phase_of(i)
        _, name, you_mean, them_mean = PHASES[phase]
        weekend = day(i).weekday() >= 5
        boost = 1.25 if weekend else 1.0
        if i == RUPTURE_DAY:
            you_n, them_n = 38, 29  # the fight itself
        else:
            you_n = poisson(you_mean * boost)
            them_n = 0 if i in JORDAN_SILENT_DAYS else poisson(them_mean * boost)
        labels = {"you": {}, "them": {}}
        for label, (you_rates, them_rates) in LABELS.items():
            labels["you"][label] = binomial(you_n, you_rates[phase] * (2.0 if i == RUPTURE_DAY else 1.0))
            labels["them"][label] = binomial(them_n, them_rates[phase] * (2.0 if i == RUPTURE_DAY else 1.0))
        # Who spoke first that day (a restart after the overnight silence).
        if you_n and them_n:
            first = "you" if rng.random() < (0.5 if phase in (0, 4) else 0.75) else "them"
        else:
            first = "you" if you_n else ("them" if them_n else None)
        days.append({"i": i, "phase": name, "you": you_n, "them": them_n, "labels": labels, "first": first})
    return days


def totals(days, side, labels=None):
    if labels is None:
        return sum(d[side] for d in days)
    return sum(d["labels"][side][label] for d in days for label in labels)


# --------------------------------------------------------------------------- taxonomy

def label_progression(days):
    x = [iso_day(d["i"]) for d in days]
    window = [d["you"] + d["them"] for d in days]
    series, counts = {}, {}
    by_sender = {"you": {}, "partner": {}}
    by_sender_counts = {"you": {}, "partner": {}}
    items = []
    for label in LABELS:
        you_c = [d["labels"]["you"][label] for d in days]
        them_c = [d["labels"]["them"][label] for d in days]
        both = [a + b for a, b in zip(you_c, them_c)]
        if sum(both) == 0:
            continue
        counts[label] = both
        series[label] = [ratio(c, w) for c, w in zip(both, window)]
        by_sender_counts["you"][label] = you_c
        by_sender_counts["partner"][label] = them_c
        by_sender["you"][label] = [ratio(c, d["you"]) for c, d in zip(you_c, days)]
        by_sender["partner"][label] = [ratio(c, d["them"]) for c, d in zip(them_c, days)]
        display = label.split(".", 1)[1].replace("_", " ").capitalize()
        items.append({"label": label, "family": FAMILY[label], "display_label": display,
                      "support": {"you": sum(you_c), "partner": sum(them_c), "total": sum(both)}})
    items.sort(key=lambda item: -item["support"]["total"])

    # One signal of the report's own, outside the behaviour vocabulary: a day that ended warmly.
    label = "Goodnight ritual"
    you_c = [1 if d["you"] >= 5 and d["labels"]["you"]["emotion.affection"] else 0 for d in days]
    them_c = [1 if d["them"] >= 5 and d["labels"]["them"]["emotion.affection"] else 0 for d in days]
    both = [a + b for a, b in zip(you_c, them_c)]
    counts[label] = both
    series[label] = [ratio(c, w) for c, w in zip(both, window)]
    by_sender_counts["you"][label] = you_c
    by_sender_counts["partner"][label] = them_c
    by_sender["you"][label] = [ratio(c, d["you"]) for c, d in zip(you_c, days)]
    by_sender["partner"][label] = [ratio(c, d["them"]) for c, d in zip(them_c, days)]
    items.append({"label": label, "family": "report_signals", "display_label": "Goodnight ritual",
                  "support": {"you": sum(you_c), "partner": sum(them_c), "total": sum(both)}})
    return {
        "x": x,
        "window_unit": "day",
        "window_message_counts": window,
        "sender_message_counts": {"you": [d["you"] for d in days], "partner": [d["them"] for d in days]},
        "series": series,
        "counts": counts,
        "by_sender": by_sender,
        "by_sender_counts": by_sender_counts,
        "labels": items,
        "sampling_mode": "full_fidelity",
        "downsampled": False,
    }


def weekly_buckets(days):
    buckets = []
    for week in range(DAYS // 7):
        chunk = days[week * 7:(week + 1) * 7]
        sent, received = totals(chunk, "you"), totals(chunk, "them")
        signals = {"sent": {}, "received": {}}
        for name, labels in TIMELINE_SIGNALS.items():
            signals["sent"][name] = ratio(totals(chunk, "you", labels), sent, 3)
            signals["received"][name] = ratio(totals(chunk, "them", labels), received, 3)
        start = day_ms(week * 7)
        buckets.append({
            "index": week,
            "start": start,
            "end": start + 7 * 86400000,
            "start_ts_ms": start,
            "end_ts_ms": start + 7 * 86400000,
            "label": f"Week of {day(week * 7).strftime('%b')} {day(week * 7).day}",
            "message_count": sent + received,
            "participant_message_count": {"sent": sent, "received": received},
            "participant_signals": signals,
        })
    return buckets


def flow_points(days):
    points = []
    for d in days:
        for side, role, hour in (("you", "sent", 19), ("them", "received", 20)):
            n = d[side]
            if not n:
                continue
            c = d["labels"][side]

            def share(labels):
                return round(min(1.0, sum(c[l] for l in labels) / n), 3)

            metrics = {
                "communication_openness": share(["act.question", "heal.validation_reflect", "need.support_help",
                                                 "emotion.affection"]),
                "empathy_statement": share(["heal.empathy_statement", "heal.validation_reflect"]),
                "repair_strength": share(TIMELINE_SIGNALS["repair"]),
                "deescalation": share(["dynamics.deescalation", "repair.request_reset", "repair.accept"]),
                "escalation_conflict": share(TIMELINE_SIGNALS["conflict"]),
                "harm_pressure": share(["harm.criticism", "harm.dismissive", "harm.sarcasm_cutting"]),
                "blame_shift_pressure": share(["harm.blame_shift", "harm.defensiveness"]),
                "boundary_pressure": share(["act.demand", "act.ultimatum", "act.boundary_set"]),
                "control_pressure": share(["act.demand", "act.ultimatum"]),
                "connection_need": share(["need.reassurance_security", "need.attention_time"]),
                "toxicity": share(["harm.sarcasm_cutting", "harm.criticism"]),
            }
            families = {}
            for label, count in c.items():
                families[FAMILY[label]] = families.get(FAMILY[label], 0) + count
            families = {k: round(v / n, 3) for k, v in sorted(families.items())}
            top = sorted(((l, k) for l, k in c.items() if k), key=lambda t: -t[1])[:3]
            points.append({
                "ts_ms": at_ms(d["i"], hour, 30),
                "direction": role,
                "message_count": n,
                "metrics": metrics,
                "families": families,
                "top_labels": [{"label": l, "score": round(min(1.0, k / n), 3)} for l, k in top],
            })
    return points


# --------------------------------------------------------------------------- excerpts and evidence

EXCERPTS = [
    # (day, hour, minute, side, text, labels)
    (4, 21, 12, "them", "Tonight was so easy. I keep smiling about the pier.", ["emotion.joy", "emotion.affection"]),
    (5, 8, 3, "you", "Good morning you. Dinner tonight? I'll book the Thai place.", ["act.plan", "emotion.affection"]),
    (11, 22, 40, "you", "How did the pitch go? Tell me everything.", ["act.question"]),
    (18, 19, 5, "them", "Thank you for picking me up, that meant a lot.", ["emotion.gratitude", "act.appreciate"]),
    (26, 20, 15, "you", "Should we look at that cabin for June?", ["act.plan", "topic.plans_commitment"]),
    (33, 23, 48, "them", "Sorry, work is insane this week. Talk tomorrow?", ["topic.work_stress", "repair.apology_partial"]),
    (38, 18, 22, "you", "I miss you. Even ten minutes tonight would help.", ["need.attention_time", "need.reassurance_security"]),
    (45, 21, 55, "them", "I need a few evenings to myself, it's not about you.", ["need.autonomy_space", "act.boundary_set"]),
    (52, 22, 10, "you", "You said you'd call. You always say that.", ["harm.criticism", "emotion.anger"]),
    (61, 20, 2, "you", "You didn't even text that you weren't coming.", ["harm.criticism", "dynamics.escalation"]),
    (61, 20, 9, "them", "I was working. Why is everything a fight with you?", ["harm.defensiveness", "harm.blame_shift"]),
    (61, 20, 31, "you", "Fine. Forget the cabin then.", ["harm.sarcasm_cutting", "act.ultimatum"]),
    (61, 23, 17, "them", "I'm done talking tonight.", ["act.withdraw_silence", "harm.stonewalling"]),
    (64, 9, 40, "you", "I'm sorry about Saturday. I was hurt, but I was harsh.", ["act.apologize", "heal.take_responsibility"]),
    (65, 21, 3, "them", "ok", ["harm.stonewalling"]),
    (69, 19, 26, "you", "Can we start over this week? No big talk, just us.", ["repair.request_reset", "act.repair_attempt"]),
    (73, 20, 44, "them", "I should have told you I'd miss dinner. That's on me.", ["heal.take_responsibility", "repair.apology_full"]),
    (78, 18, 30, "you", "It sounds like work has been crushing you. I get it.", ["heal.validation_reflect", "heal.empathy_statement"]),
    (84, 21, 15, "them", "Coffee Sunday? I'd like that.", ["repair.accept", "act.plan"]),
    (91, 22, 5, "you", "When you go quiet I start to panic a bit.", ["emotion.anxiety", "need.reassurance_security"]),
    (95, 19, 50, "them", "I'm trying. Going quiet is how I cool down, not how I leave.", ["heal.validation_reflect", "need.autonomy_space"]),
    (104, 20, 20, "them", "Found a cabin for the 27th. Want me to book it?", ["act.plan", "topic.plans_commitment"]),
    (110, 9, 12, "you", "Thank you for last night. I felt like us again.", ["emotion.gratitude", "emotion.affection"]),
    (117, 21, 38, "them", "Love you. Sleep well.", ["emotion.affection"]),
]


def excerpts_and_evidence():
    excerpts, evidence = [], []
    for n, (i, hour, minute, side, text, labels) in enumerate(EXCERPTS):
        ref = f"m-{(i * 37 + n) % 10000:04d}"
        ts = at_ms(i, hour, minute)
        speaker = YOU if side == "you" else THEM
        excerpts.append({"id": ref, "speaker": speaker, "quote": text, "timestamp": iso_at(ts), "tsMs": ts,
                         "kind": "message_excerpt", "labels": labels})
        evidence.append({"id": ref, "speaker": speaker, "quote": text, "ts_ms": ts,
                         "labels": [{"label": l} for l in labels]})
    return excerpts, evidence


def refs_for(evidence, wanted):
    return [e["id"] for e in evidence if any(l["label"] in wanted for l in e["labels"])]
