"""The sections of the sample report built on the history: analyzer metrics, the pattern layer, the
relationship intelligence and the narrated report."""

from history import (COMPLETED_AT, DAYS, PHASES, RUPTURE_DAY, THEM, YOU, at_ms, day, day_ms, iso_at, iso_day, ratio,
                     refs_for, rng, totals)

# --------------------------------------------------------------------------- analyzer metrics

def side_pair(you, them, fields):
    return {"user": {f: you[f] for f in fields}, "contact": {f: them[f] for f in fields}}


def analyzer(data, summary, confidence=0.82, evidence=None, score=None, counts=None):
    body = dict(data)
    body["summary"] = summary
    if score is not None:
        body["score"] = score
    if counts is not None:
        body["counts"] = {"sent": counts[0], "received": counts[1]}
    if evidence:
        body["evidence"] = [{"id": ref} for ref in evidence]
    return {"success": True, "confidence": confidence, "duration": round(0.4 + rng.random() * 2.5, 2),
            "warnings": [], "data": body}


def analyzer_metrics(days, evidence):
    L = lambda side, *labels: totals(days, side, labels)  # noqa: E731
    sent = {"you": totals(days, "you"), "them": totals(days, "them")}
    restarts = {s: sum(1 for d in days if d["first"] == s) for s in ("you", "them")}
    double = {"you": 0, "them": 0}
    for d in days:
        for s, other in (("you", "them"), ("them", "you")):
            if d[s] >= 4 and d[other] <= 1:
                double[s] += 1
    m = {}

    def pair_metric(name, fields_you, fields_them, summary, refs=None, score=None, head=None, confidence=0.82):
        data = {"user": fields_you, "contact": fields_them}
        first = head or next(iter(fields_you))
        m[name] = analyzer(data, summary, confidence, refs, score, (fields_you[first], fields_them[first]))

    pair_metric("turn_taking",
                {"total_messages": sent["you"], "turns_taken": restarts["you"], "double_texts": double["you"]},
                {"total_messages": sent["them"], "turns_taken": restarts["them"], "double_texts": double["them"]},
                f"{YOU} sent {ratio(sent['you'], sent['you'] + sent['them'], 3) * 100:.0f}% of the messages and "
                f"restarted the conversation on {restarts['you']} of {restarts['you'] + restarts['them']} days.",
                score=ratio(sent["you"], sent["you"] + sent["them"], 3))
    q = {s: L(s, "act.question") for s in ("you", "them")}
    caring = {s: round(q[s] * (0.42 if s == "you" else 0.31)) for s in ("you", "them")}
    pair_metric("question_ratio",
                {"total_questions": q["you"], "caring_questions": caring["you"], "total_messages": sent["you"]},
                {"total_questions": q["them"], "caring_questions": caring["them"], "total_messages": sent["them"]},
                f"{YOU} asked {q['you']} questions to {THEM}'s {q['them']}.", score=ratio(q["you"], sent["you"], 3))
    repair_labels = ["act.repair_attempt", "repair.apology_full", "repair.apology_partial", "repair.request_reset",
                     "act.apologize"]
    rep = {s: L(s, *repair_labels) for s in ("you", "them")}
    apol = {s: L(s, "act.apologize", "repair.apology_full", "repair.apology_partial") for s in ("you", "them")}
    acc = {s: L(s, "heal.take_responsibility") for s in ("you", "them")}
    pair_metric("repair_attempts",
                {"total": rep["you"], "apologies": apol["you"], "accountability": acc["you"]},
                {"total": rep["them"], "apologies": apol["them"], "accountability": acc["them"]},
                f"Most repair came from {YOU}: {rep['you']} attempts against {rep['them']}.",
                refs_for(evidence, repair_labels + ["heal.take_responsibility"]))
    fut = {s: L(s, "act.plan", "topic.plans_commitment") for s in ("you", "them")}
    commit = {s: L(s, "topic.plans_commitment") for s in ("you", "them")}
    pair_metric("future_planning",
                {"total_future_refs": fut["you"], "commitment_language": commit["you"]},
                {"total_future_refs": fut["them"], "commitment_language": commit["them"]},
                "Plans went quiet in May and came back in June.", refs_for(evidence, ["act.plan"]))
    love = {s: round(L(s, "emotion.affection") * 0.45) for s in ("you", "them")}
    pair_metric("love_you_tracker", {"love_count": love["you"], "unanswered": 9}, {"love_count": love["them"], "unanswered": 2},
                f"{YOU} said it {love['you']} times, {THEM} {love['them']}.", refs_for(evidence, ["emotion.affection"]))
    vul = {s: L(s, "emotion.sadness", "emotion.anxiety", "need.support_help", "need.reassurance_security")
           for s in ("you", "them")}
    pair_metric("vulnerability", {"total": vul["you"]}, {"total": vul["them"]},
                f"{YOU} shared feelings more openly, most of all during the rupture.",
                refs_for(evidence, ["emotion.anxiety", "need.reassurance_security"]))
    replies = {s: sent[s] - restarts[s] for s in ("you", "them")}
    pair_metric("response_time",
                {"avg_minutes": 14.2, "median_minutes": 6.0, "response_count": replies["you"], "left_on_read_count": 11},
                {"avg_minutes": 47.8, "median_minutes": 18.0, "response_count": replies["them"], "left_on_read_count": 34},
                f"{THEM} took about three times as long to reply, and longest in May.", head="avg_minutes")
    esc = {s: L(s, "dynamics.escalation") for s in ("you", "them")}
    deesc = {s: L(s, "dynamics.deescalation") for s in ("you", "them")}
    pair_metric("emotional_momentum", {"escalations": esc["you"], "deescalations": deesc["you"]},
                {"escalations": esc["them"], "deescalations": deesc["them"]},
                "Escalations clustered around 3 May; de-escalation followed within a week.")
    m["positivity_reciprocity"] = analyzer(
        {"user": {"score": 71}, "contact": {"score": 58}, "value": 0.64},
        f"{YOU}'s warmth was met about two times in three.", 0.74)
    pair_metric("pet_names", {"total": 46}, {"total": 31}, "Pet names never stopped, even in May.")
    warm = {s: L(s, "act.reassure") + L(s, "need.support_help") // 2 for s in ("you", "them")}
    neg = {s: L(s, "harm.criticism", "harm.sarcasm_cutting", "harm.dismissive") for s in ("you", "them")}
    pos = {s: L(s, "heal.validation_reflect", "act.appreciate", "act.reassure", "emotion.joy") for s in ("you", "them")}
    pair_metric("gottman_ratio",
                {"validation": L("you", "heal.validation_reflect"), "compliments": L("you", "act.appreciate"),
                 "support": warm["you"], "humor": 38, "negative": neg["you"], "positive": pos["you"]},
                {"validation": L("them", "heal.validation_reflect"), "compliments": L("them", "act.appreciate"),
                 "support": warm["them"], "humor": 44, "negative": neg["them"], "positive": pos["them"]},
                "Positive moments outnumbered negative ones about "
                f"{ratio(pos['you'] + pos['them'], neg['you'] + neg['them'], 1)} to 1.",
                score=ratio(pos["you"] + pos["them"], neg["you"] + neg["them"], 2), head="validation")
    pair_metric("responsibility_avoidance",
                {"accountability": acc["you"], "blame_shifting": L("you", "harm.blame_shift"),
                 "minimizing": L("you", "harm.dismissive") // 2},
                {"accountability": acc["them"], "blame_shifting": L("them", "harm.blame_shift"),
                 "minimizing": L("them", "harm.dismissive") // 2},
                f"{THEM} moved blame more often during the rupture; both owned their part by June.",
                refs_for(evidence, ["harm.blame_shift", "heal.take_responsibility"]))
    req = {s: L(s, "need.support_help", "need.reassurance_security") for s in ("you", "them")}
    pair_metric("emotional_deflection",
                {"emotional_requests_made": req["you"], "total_deflections": 12, "topic_deflections": 7},
                {"emotional_requests_made": req["them"], "total_deflections": 29, "topic_deflections": 18},
                f"{THEM} turned away from {YOU}'s bids more often than the reverse.")
    pair_metric("power_dynamics",
                {"topic_initiations": restarts["you"] + 31, "boundary_statements": L("you", "act.boundary_set"),
                 "directive_statements": L("you", "act.demand"), "dismissive_statements": L("you", "harm.dismissive")},
                {"topic_initiations": restarts["them"] + 24, "boundary_statements": L("them", "act.boundary_set"),
                 "directive_statements": L("them", "act.demand"), "dismissive_statements": L("them", "harm.dismissive")},
                f"{YOU} set the topics; {THEM} set the limits.", head="topic_initiations")
    withdrawal = {s: L(s, "act.withdraw_silence", "harm.stonewalling") for s in ("you", "them")}
    pair_metric("conversation_spiral",
                {"defensive_responses": L("you", "harm.defensiveness"), "blame_patterns": L("you", "harm.blame_shift"),
                 "withdrawal": withdrawal["you"], "extreme_statements": 6},
                {"defensive_responses": L("them", "harm.defensiveness"), "blame_patterns": L("them", "harm.blame_shift"),
                 "withdrawal": withdrawal["them"], "extreme_statements": 4},
                f"When it got hard, {YOU} pushed and {THEM} went quiet.",
                refs_for(evidence, ["harm.stonewalling", "act.withdraw_silence", "harm.defensiveness"]))
    pair_metric("stress_adaptation",
                {"support_sought": req["you"], "support_offered": warm["you"], "adaptive_responses": 41},
                {"support_sought": L("them", "topic.work_stress") // 3, "support_offered": warm["them"],
                 "adaptive_responses": 33},
                f"{THEM}'s work stress drove much of the drift in April.")
    pair_metric("conversation_dynamics", {"interruptions": 17, "long_messages": 58},
                {"interruptions": 9, "long_messages": 23}, f"{YOU} wrote at length; {THEM} kept it short.")
    pair_metric("emoji", {"heart_count": 88, "total_emoji": 301}, {"heart_count": 61, "total_emoji": 214},
                "Hearts dipped in May and recovered in June.")
    m["relationship_changepoint"] = analyzer({
        "changepoints": [
            {"periodStart": iso_day(RUPTURE_DAY), "date": iso_day(RUPTURE_DAY), "magnitude": 0.81,
             "direction": "down", "label": "The missed dinner",
             "drivers": [{"signal": "act.withdraw_silence"}, {"signal": "harm.criticism"}, "dynamics.escalation"]},
            {"periodStart": iso_day(84), "date": iso_day(84), "magnitude": 0.46, "direction": "up",
             "label": "Coffee on Sunday", "drivers": [{"signal": "repair.accept"}, {"label": "act.plan"}]},
            {"periodStart": iso_day(33), "date": iso_day(33), "magnitude": 0.28, "direction": "down",
             "label": "Work takes over", "drivers": ["topic.work_stress"]},
        ]}, "Two turning points: the missed dinner on 3 May and the reset on 26 May.", 0.77)
    return m


def taxonomy_metric(days, evidence, progression, buckets, points):
    vocabulary = [item for item in progression["labels"] if item["family"] != "report_signals"]
    top = []
    for item in vocabulary[:12]:
        support = item["support"]["total"]
        top.append({"label": item["label"], "family": item["family"],
                    "score": round(min(0.97, 0.55 + support / 2000), 3), "count": support})
    families = {}
    for item in vocabulary:
        families[item["family"]] = families.get(item["family"], 0) + item["support"]["total"]
    counted = sum(progression["window_message_counts"])
    data = {
        "version": "taxonomy_142.v3",
        "confidence": {"label": "high", "score": 0.86, "degraded_mode": False, "fallback_mode": False},
        "sampling_mode": "full_fidelity",
        "downsampled": False,
        "analyzed_messages": counted,
        "counted_messages": counted,
        "label_progression_v1": progression,
        "canonical_timeline": buckets,
        "top_labels": top,
        "family_totals": dict(sorted(families.items(), key=lambda kv: -kv[1])),
        "evidence": evidence,
        "neon_flow_points": points,
        "summary": "Warmth led until late April; conflict peaked on 3 May; repair carried June.",
    }
    return {"success": True, "confidence": 0.86, "duration": 6.4, "warnings": [], "data": data}


# --------------------------------------------------------------------------- pattern layer

EPISODES = [
    # start day, end day, loop type, resolved, strength, dominant signals, confidence, excerpt indexes
    (11, 12, "planning_sync_pattern", True, 0.0, ["future_planning", "affection_sync"], 0.81, [1, 4]),
    (33, 35, "pursuit_withdraw_loop", False, 0.42, ["deflection", "silence_reconnect"], 0.7, [5, 6]),
    (45, 47, "boundary_pressure_recurrence", False, 0.38, ["boundary_pressure", "deflection"], 0.66, [7]),
    (52, 53, "pursuit_withdraw_loop", False, 0.57, ["escalation", "deflection"], 0.72, [8]),
    (61, 66, "unresolved_conflict_loop", False, 0.81, ["escalation", "deflection", "silence_reconnect"], 0.84, [9, 10, 11, 12]),
    (64, 69, "recurring_repair_pattern", True, 0.0, ["repair_attempt"], 0.69, [13, 15]),
    (73, 78, "recurring_repair_pattern", True, 0.0, ["repair_attempt", "affection_sync"], 0.78, [16, 17]),
    (84, 86, "silence_reconnect_cycle", True, 0.0, ["silence_reconnect", "repair_attempt", "future_planning"], 0.74, [18]),
    (91, 95, "pursuit_withdraw_loop", False, 0.35, ["deflection", "repair_attempt"], 0.68, [19, 20]),
    (104, 110, "affection_reassurance_ritual", True, 0.0, ["affection_sync", "future_planning"], 0.8, [21, 22]),
]


def episodes(excerpt_ids):
    result = []
    for n, (a, b, loop, resolved, strength, signals, conf, refs) in enumerate(EPISODES):
        result.append({
            "episode_id": f"ep-{n + 1:02d}",
            "recurrence_type": loop,
            "start_date": iso_day(a),
            "end_date": iso_day(b),
            "start_ts_ms": day_ms(a),
            "end_ts_ms": day_ms(b) + 86399000,
            "resolved_flag": resolved,
            "recurrence_strength": strength,
            "dominant_signals": signals,
            "state_confidence": conf,
            "exemplar_refs": [{"id": excerpt_ids[r]} for r in refs],
        })
    return result


def pattern_memory(eps):
    by_type = {}
    for e in eps:
        by_type.setdefault(e["recurrence_type"], []).append(e)
    loops = []
    for loop, items in sorted(by_type.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        strengths = [e["recurrence_strength"] for e in items]
        loops.append({"loop_type": loop, "count": len(items), "share": round(len(items) / len(eps), 3),
                      "avg_strength": round(sum(strengths) / len(strengths), 3),
                      "state_confidence": round(sum(e["state_confidence"] for e in items) / len(items), 3),
                      "recurrence_strength": round(max(strengths), 3)})
    recurring = sum(len(items) for items in by_type.values() if len(items) > 1)
    resolved = sum(1 for e in eps if e["resolved_flag"])
    return {
        "dominant_states": [
            {"state": "warm_connected", "share": 0.38, "state_confidence": 0.82},
            {"state": "strained_distance", "share": 0.27, "state_confidence": 0.74},
            {"state": "active_repair", "share": 0.21, "state_confidence": 0.7},
            {"state": "open_conflict", "share": 0.14, "state_confidence": 0.77},
        ],
        "dominant_loops": loops,
        "recurrence_rate": round(recurring / len(eps), 3),
        "loop_resolution_rate": round(resolved / len(eps), 3),
        "run_count": 2,
        "episode_count": len(eps),
    }


def relationship_os(days, excerpt_ids):
    total_messages = totals(days, "you") + totals(days, "them")
    ends = [first - 1 for first, *_ in PHASES[1:]] + [DAYS - 1]
    phase_counts = [totals(days[first:end + 1], "you") + totals(days[first:end + 1], "them")
                    for (first, *_), end in zip(PHASES, ends)]
    previous_day = 64  # the earlier read ran on 6 May
    previous_count = totals(days[:previous_day], "you") + totals(days[:previous_day], "them")
    return {
        "relationshipIdentity": {
            "attachmentDynamics": "Anxious pursuit meets avoidant cooling",
            "repairStyle": "Sam reaches first; Jordan repairs later and in person",
            "conflictProfile": "Short, sharp ruptures followed by withdrawal",
            "confidence": 0.78,
            "stabilityScore": 0.61,
            "recurrenceScore": 0.54,
            "identitySummary": "A warm couple whose fights are rare but costly: one pursues, the other pulls back, "
                               "and repair depends on the pursuer slowing down.",
            "sharedRituals": "Sunday coffee, goodnight messages",
            "v": 3,
            "generatedFrom": "taxonomy_142",
        },
        "relationshipTimeline": {
            "direction": "improving",
            "changeSummary": "Since the last read in early May, conflict has fallen by half and plans are back.",
            "highlights": ["Repair attempts rose after 12 May",
                           "Jordan's reply time fell from 71 to 39 minutes",
                           "Plans for June came back on 13 June"],
            "currentRun": {"jobId": "sample", "createdAt": COMPLETED_AT, "messageCount": total_messages,
                           "episodeCount": len(EPISODES), "identitySummary": "Warm, strained in May, recovering"},
            "previousRun": {"jobId": "sample-previous", "createdAt": "2025-05-06T18:03:44Z",
                            "messageCount": previous_count, "episodeCount": 5, "identitySummary": "Warm, entering a rupture"},
            "deltas": {"conflict_share": -0.048, "repair_share": 0.031, "warmth_share": 0.052,
                       "reply_minutes_partner": "-32"},
            "points": [
                {"label": "Early warmth", "confidence": 0.82, "recurrenceStrength": 0.1, "messageCount": phase_counts[0],
                 "at": iso_at(day_ms(27))},
                {"label": "Drift", "confidence": 0.71, "recurrenceStrength": 0.38, "messageCount": phase_counts[1],
                 "at": iso_at(day_ms(55))},
                {"label": "Rupture", "confidence": 0.84, "recurrenceStrength": 0.81, "messageCount": phase_counts[2],
                 "at": iso_at(day_ms(69))},
                {"label": "Repair", "confidence": 0.74, "recurrenceStrength": 0.35, "messageCount": phase_counts[3],
                 "at": iso_at(day_ms(97))},
                {"label": "Recovery", "confidence": 0.77, "recurrenceStrength": 0.2, "messageCount": phase_counts[4],
                 "at": iso_at(day_ms(118))},
            ],
        },
        "loopAlerts": [
            {"loopType": "pursuit_withdraw_loop", "summary": "When Sam asks for time, Jordan goes quiet; the quiet "
             "makes Sam ask harder.", "severity": "high", "confidence": 0.79, "recurrenceStrength": 0.57,
             "evidenceRefs": [excerpt_ids[6], excerpt_ids[12], excerpt_ids[19]]},
            {"title": "Plans that get dropped under stress", "loopType": "planning_sync_pattern",
             "summary": "Plans are where you two feel closest, and the first thing to go when work piles up.",
             "severity": "medium", "confidence": 0.66, "recurrenceStrength": 0.31,
             "evidenceRefs": [excerpt_ids[4], excerpt_ids[11]]},
        ],
        "triggerPatterns": [
            {"trigger": "A cancelled or missed plan", "response": "Criticism, then silence", "confidence": 0.74,
             "occurrences": 4},
            {"trigger": "Work stress on Jordan's side", "response": "Shorter replies, longer gaps", "confidence": 0.69,
             "occurrences": 7},
            {"trigger": "Sam asking for reassurance late at night", "response": "Jordan asks for space",
             "confidence": 0.58, "occurrences": 5},
        ],
        "forecastCalibration": {
            "calibrationSummary": "The last forecast expected repair within two weeks; it came in three.",
            "forecastHit": True,
            "horizon_24h": {"likely_states": ["warm_connected", "active_repair"], "escalation_risk": 0.08,
                            "repair_likelihood": 0.71, "disconnect_risk": 0.06, "confidence": 0.72},
            "horizon_72h": {"likely_states": ["warm_connected"], "escalation_risk": 0.14,
                            "repair_likelihood": 0.64, "disconnect_risk": 0.11, "confidence": 0.63},
            "watchlist": ["A cancelled plan", "Late-night reassurance requests", "Jordan's work deadlines"],
            "insufficient_evidence": False,
        },
    }


def gap_insights(days, total_messages):
    # Jordan's longest silence: from the last message of the fight to the first reply after it.
    silence_ms = at_ms(64, 13, 5) - at_ms(RUPTURE_DAY, 23, 17)
    return {
        "messageCount": total_messages,
        "medianGapMs": 7 * 60 * 1000,
        "longestGapMs": 14 * 3600 * 1000 + 22 * 60 * 1000,
        "longestPartnerSilenceHours": round(silence_ms / 3600000, 1),
        "longestPartnerSilenceStart": iso_at(at_ms(RUPTURE_DAY, 23, 17)),
        "daysWithoutPartnerMessages": sum(1 for d in days if d["them"] == 0),
        "p90GapMinutes": 96,
    }


def relationship_intelligence(days, excerpts):
    starts = sum(1 for d in days if d["first"] == "you")
    start_share = round(100 * starts / sum(1 for d in days if d["first"]))
    return {
        "story": {
            "emotionalPunchline": "You two never stopped caring; you stopped feeling safe saying so.",
            "hiddenCost": "Every missed plan became a test of whether Jordan still wanted this.",
            "progressionSummary": "Warm and easy in March, stretched thin by Jordan's work in April, broken open "
                                  "on 3 May, and rebuilt slowly through June.",
            "relationshipStateNarrative": "Recovering: warmth is back, but the pursue-and-withdraw loop is not gone.",
            "trajectorySummary": "Trending better for five weeks running.",
            "repairabilitySummary": "High: both of you repair, just on different clocks.",
            "closingTakeaway": "Slow down the ask; speed up the answer.",
        },
        "comparison": {
            "emotionalThesis": "Sam carries the reaching; Jordan carries the cooling.",
            "strongestAsymmetry": {"label": "strongest_asymmetry", "summary": f"Sam started {start_share}% of the days and "
                                   "made most of the repair attempts.", "direction": "stable",
                                   "score": round(start_share / 100, 2)},
            "mostActionableTension": {"summary": "Jordan needs a way to say 'later' that Sam can hear as "
                                      "'still here'.", "direction": "rising"},
            "trajectory": {"summary": "Conflict has stayed low since mid-May.", "direction": "falling",
                           "score": 0.64},
        },
        "signals": [
            {"key": "pursuit_withdraw", "summary": "Asking harder when the other goes quiet.", "confidenceBand":
             "high", "direction": "falling", "score": 0.57, "evidenceRefs": [excerpts[6]["id"], excerpts[12]["id"]]},
            {"key": "repairability", "summary": "Both repair; Jordan later and in person.", "confidenceBand": "medium",
             "direction": "rising", "score": 0.71, "evidenceRefs": [excerpts[13]["id"], excerpts[16]["id"]]},
            {"label": "emotional_safety", "summary": "Trust dipped in May and is climbing back.",
             "confidenceBand": "medium", "direction": "up", "score": 0.58},
        ],
        "evidenceManifest": {
            "densityBand": "rich",
            "items": [{"id": e["id"], "quote": e["quote"], "speaker": e["speaker"], "kind": "message_excerpt"}
                      for e in (excerpts[9], excerpts[12], excerpts[13], excerpts[16], excerpts[18], excerpts[21])],
        },
        "confidence": {"band": "high", "calibrationSummary": "Based on every message of four months; the rupture "
                       "week is the best-measured stretch.", "forecastConfidence": 0.68},
        "uncertainty": {"whatMightBeMissing": ["Calls and time together in person are not in the messages",
                                               "Jordan's work context is only seen through the texts"],
                        "notes": ["One earlier read of this conversation was used for comparison"]},
        "nextMove": {"focus": "slowerAsksFasterAnswers", "reasoning": "The loop starts when a pause reads as "
                     "leaving. Naming the pause ('I need tonight, I'll call tomorrow') breaks it at the start.",
                     "caution": "Do not reopen the 3 May fight by text; it went best in person."},
    }


# --------------------------------------------------------------------------- narrated report

def scene_metrics(days, a, b, label, role, head=None):
    chunk = days[a:b + 1]
    you, them = totals(chunk, "you"), totals(chunk, "them")
    all_you, all_them = totals(days, "you"), totals(days, "them")
    share = round(100 * you / (you + them), 1)
    base = round(100 * all_you / (all_you + all_them), 1)
    busiest = max(chunk, key=lambda d: d["you"] + d["them"])
    quietest = min(chunk, key=lambda d: d["you"] + d["them"])
    series = []
    for week_start in range(a, b + 1, 7):
        part = days[week_start:min(b, week_start + 6) + 1]
        series.append({"label": day(week_start).strftime("%b ") + str(day(week_start).day),
                       "user": totals(part, "you"), "contact": totals(part, "them"),
                       "total": totals(part, "you") + totals(part, "them")})
    metrics = {
        "schemaVersion": "scene_metrics.v2",
        "summaryLine": f"{label}: {YOU} sent {share:.0f}% of {you + them:,} messages.",
        "provenance": {"source": "label_progression_v1", "exact": True, "countedMessageCount": you + them,
                       "participantSplitMismatchCount": 0},
        "balance": {"userCount": you, "contactCount": them, "totalCount": you + them, "userSharePct": share,
                    "baselineUserSharePct": base, "shiftPct": round(share - base, 1), "exact": True},
        "window": {"label": label, "role": role, "roleLabel": role.replace("_", " ").capitalize(),
                   "startTsMs": day_ms(a), "endTsMs": day_ms(b) + 86399999},
        "peak": {"totalCount": busiest["you"] + busiest["them"], "label": iso_day(busiest["i"])},
        "low": {"totalCount": quietest["you"] + quietest["them"], "label": iso_day(quietest["i"])},
        "series": series,
    }
    if a <= RUPTURE_DAY <= b:
        metrics["critical"] = {"label": "The missed dinner, 3 May", "direction": "down", "insideWindow": True}
    if head:
        metrics["headToHead"] = head
    return metrics


def quote(excerpt, when):
    return {"quote": excerpt["quote"], "speaker": excerpt["speaker"], "tsMs": excerpt["tsMs"], "whenLabel": when}


def cinematic(days, metrics, excerpts):
    e = excerpts
    rep = metrics["repair_attempts"]["data"]
    resp = metrics["response_time"]["data"]
    turn = metrics["turn_taking"]["data"]

    def head(label, you, them, unit="count", fmt="{:,}"):
        return {"label": label, "userDisplay": fmt.format(you), "contactDisplay": fmt.format(them), "unit": unit,
                "userValue": you, "contactValue": them}

    scenes = [
        {"id": "hook", "headline": "Four months, one missed dinner, and the way back.",
         "subhead": "What the messages say about how you two fight and find each other again.",
         "insight": "The relationship did not break on 3 May. It showed where it was thin.",
         "voiceover": "You wrote to each other almost every day for four months.",
         "whyItMatters": "The pattern that nearly broke things is still here, only quieter.",
         "storyRole": "hook", "claimType": "overview", "confidenceBand": "high", "temporalFocus": "whole_history",
         "evidenceRefs": [e[0]["id"], e[9]["id"]], "metricBindings": ["turn_taking"],
         "signalKeys": ["warmth", "conflict"], "pauseMs": 4200, "visualSpec": {"kind": "signal_bloom"},
         "evidence": [quote(e[0], "Early March"), quote(e[9], "3 May")],
         "sceneMetrics": scene_metrics(days, 0, DAYS - 1, "The whole conversation", "whole_history",
                                       head("Messages sent", turn["user"]["total_messages"],
                                            turn["contact"]["total_messages"]))},
        {"id": "origin_warmth", "headline": "It started easy.",
         "subhead": "March: plans, pet names, and questions about each other's day.",
         "insight": "Both of you asked, both of you answered. Warmth was evenly split.",
         "voiceover": "In March, affection made up a fifth of everything you both wrote.",
         "storyRole": "origin", "claimType": "measured", "confidenceBand": "high", "temporalFocus": "early",
         "evidenceRefs": [e[1]["id"], e[3]["id"]], "metricBindings": ["positivity_reciprocity"],
         "signalKeys": ["warmth", "planning"], "visualSpec": {"kind": "reciprocal_orbit"},
         "evidence": [quote(e[1], "8 March"), quote(e[3], "21 March")],
         "sceneMetrics": scene_metrics(days, 0, 27, "March", "early_warmth")},
        {"id": "contradiction_drift", "headline": "Then work got in the way.",
         "subhead": "April: Jordan's replies slowed and Sam started asking for time.",
         "insight": "Jordan's share of the messages fell from half to about two in five.",
         "whatChanged": "Reply times tripled on Jordan's side.",
         "whatItCaused": "Sam asked for reassurance more often.",
         "whatItMeansNow": "Slow replies still read as distance to Sam.",
         "storyRole": "drift", "claimType": "measured", "confidenceBand": "medium", "temporalFocus": "middle",
         "uncertaintyNote": "Calls and evenings together are not in the messages.",
         "evidenceRefs": [e[5]["id"], e[6]["id"], e[7]["id"]], "metricBindings": ["response_time"],
         "signalKeys": ["vulnerability", "withdrawal"], "visualSpec": {"kind": "weighted_signal_bloom"},
         "evidence": [quote(e[5], "5 April"), quote(e[6], "10 April"), quote(e[7], "17 April")],
         "sceneMetrics": scene_metrics(days, 28, 55, "April", "drift",
                                       head("Average reply time", resp["user"]["avg_minutes"],
                                            resp["contact"]["avg_minutes"], "minutes", "{} min"))},
        {"id": "fracture_point", "headline": "3 May.",
         "subhead": "The missed dinner, and the fight by text that followed.",
         "insight": "Both of you escalated within nine minutes; then Jordan went silent for two days.",
         "voiceover": "Sixty-seven messages in one evening, then nothing.",
         "storyRole": "rupture", "claimType": "measured", "confidenceBand": "high", "temporalFocus": "rupture",
         "evidenceRefs": [e[9]["id"], e[10]["id"], e[11]["id"], e[12]["id"]],
         "metricBindings": ["emotional_momentum"], "signalKeys": ["conflict", "withdrawal"], "pauseMs": 5200,
         "visualSpec": {"kind": "fracture_curve"},
         "evidence": [quote(e[9], "3 May, 20:02"), quote(e[10], "3 May, 20:09"), quote(e[11], "3 May, 20:31")],
         "turningPoint": {"windowLabel": "3 to 5 May", "verdict": "The loop at full strength",
                          "startTsMs": day_ms(RUPTURE_DAY), "endTsMs": day_ms(RUPTURE_DAY + 2) + 86399999,
                          "quotePair": [quote(e[11], "3 May"), quote(e[12], "3 May")]},
         "sceneMetrics": scene_metrics(days, 56, 69, "The rupture", "rupture")},
        {"id": "pursuit_withdraw", "headline": "One reaches, one retreats.",
         "subhead": "The loop behind every fight in the history.",
         "insight": "When Jordan goes quiet, Sam writes more; when Sam writes more, Jordan goes quieter.",
         "storyRole": "pattern", "claimType": "pattern", "confidenceBand": "high", "temporalFocus": "whole_history",
         "evidenceRefs": [e[6]["id"], e[12]["id"], e[19]["id"]], "metricBindings": ["conversation_spiral"],
         "signalKeys": ["withdrawal", "vulnerability"], "visualSpec": {"kind": "pulse_orbit"},
         "evidence": [quote(e[19], "2 June"), quote(e[20], "6 June")],
         "sceneMetrics": scene_metrics(days, 56, 97, "May to early June", "pattern")},
        {"id": "repair_window", "headline": "Sam repaired first. Jordan repaired in person.",
         "subhead": "Who tried to fix it, and how.",
         "insight": f"Sam made {rep['user']['total']} repair attempts to Jordan's {rep['contact']['total']}, "
                    "but Jordan's apology on 15 May is the one that landed.",
         "storyRole": "repair", "claimType": "measured", "confidenceBand": "high", "temporalFocus": "repair",
         "evidenceRefs": [e[13]["id"], e[15]["id"], e[16]["id"]], "metricBindings": ["repair_attempts"],
         "signalKeys": ["repair"], "visualSpec": {"kind": "threshold_gate"},
         "evidence": [quote(e[13], "6 May"), quote(e[16], "15 May")],
         "cta": {"label": "Try this", "body": "Name the pause before you take it: 'I need tonight, I'll call "
                 "tomorrow.'"},
         "sceneMetrics": scene_metrics(days, 64, 97, "After the fight", "repair",
                                       head("Repair attempts", rep["user"]["total"], rep["contact"]["total"]))},
        {"id": "turning_point", "headline": "Coffee on Sunday.",
         "subhead": "26 May: the first plan made since the fight.",
         "insight": "Plans came back before warmth did, and warmth followed within a week.",
         "storyRole": "turn", "claimType": "measured", "confidenceBand": "medium", "temporalFocus": "repair",
         "evidenceRefs": [e[18]["id"]], "metricBindings": ["future_planning"], "signalKeys": ["planning", "warmth"],
         "visualSpec": {"kind": "changepoint_axis"},
         "evidence": [quote(e[18], "26 May")],
         "turningPoint": {"windowLabel": "26 May", "verdict": "The reset held",
                          "startTsMs": day_ms(84), "endTsMs": day_ms(84) + 86399999,
                          "quotePair": [quote(e[18], "26 May")]},
         "sceneMetrics": scene_metrics(days, 84, 97, "The reset", "turn")},
        {"id": "trajectory", "headline": "Better, five weeks running.",
         "subhead": "June looks more like March than like May.",
         "insight": "Conflict has stayed low since mid-May; affection is back to about four fifths of its March level.",
         "storyRole": "verdict", "claimType": "trend", "confidenceBand": "medium", "temporalFocus": "recent",
         "evidenceRefs": [e[21]["id"], e[22]["id"], e[23]["id"]], "metricBindings": ["gottman_ratio"],
         "signalKeys": ["warmth", "conflict", "repair"], "visualSpec": {"kind": "signal_bloom"},
         "evidence": [quote(e[21], "15 June"), quote(e[22], "21 June"), quote(e[23], "28 June")],
         "sceneMetrics": scene_metrics(days, 98, DAYS - 1, "June", "recovery")},
        {"id": "missing_context", "headline": "What the messages can't see.",
         "subhead": "Evenings together, calls, and Jordan's work.",
         "insight": "Most of the repair in late May happened in person; the messages only show its edges.",
         "storyRole": "limits", "claimType": "caveat", "confidenceBand": "low", "temporalFocus": "whole_history",
         "uncertaintyNote": "Time spent together is invisible here, and it matters most after a fight.",
         "metricBindings": ["stress_adaptation"], "signalKeys": ["curiosity"],
         "sceneMetrics": scene_metrics(days, 0, DAYS - 1, "The whole conversation", "limits")},
        {"id": "next_move", "headline": "Slow the ask. Speed the answer.",
         "subhead": "One change for each of you.",
         "insight": "Sam: wait an evening before asking twice. Jordan: say when you'll be back before going quiet.",
         "storyRole": "next_move", "claimType": "advice", "confidenceBand": "medium", "temporalFocus": "future",
         "questionConnection": "This answers the second half of what you asked: you are mostly okay now, and "
                               "this is what keeps May from repeating.",
         "metricBindings": ["response_time", "repair_attempts"], "signalKeys": ["repair", "withdrawal"],
         "cta": {"label": "Your next move", "body": "Agree on one phrase that means 'later, not gone'."},
         "sceneMetrics": scene_metrics(days, 98, DAYS - 1, "From here", "next_move")},
    ]
    return {
        "schemaVersion": "cinematic.v4",
        "globalThesis": "A warm relationship with one expensive loop: Sam reaches, Jordan retreats, and both "
                        "read the other's move as the problem.",
        "hardTruth": "The fight on 3 May was not about dinner. It was the loop, at full volume.",
        "storyArc": "Easy, then stretched, then broken open, then rebuilt on purpose.",
        "secondaryInsight": "Jordan repairs as much as Sam does, just later and mostly offline.",
        "signalAnchors": ["warmth", "conflict", "repair", "withdrawal"],
        "projection": "If the pause gets named, the next rupture is likely to be smaller and shorter.",
        "actionPlan": ["Name the pause before taking it", "Wait an evening before asking twice",
                       "Make one plan a week, even a small one", "Talk about 3 May in person, not by text"],
        "totalSceneCount": len(scenes),
        "questionResponse": {
            "question": "Why did things fall apart in May, and are we okay now?",
            "status": "answered",
            "answer": "They fell apart when a missed plan met a long-running pursue-and-withdraw loop. By June the "
                      "measures are close to March again, and the loop is weaker, though not gone.",
            "limitation": "Time together in person is not in the messages.",
            "nextStep": "Agree on a way to pause that does not feel like leaving.",
        },
        "scenes": scenes,
    }
