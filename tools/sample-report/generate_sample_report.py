#!/usr/bin/env python3
"""Writes the built-in sample report: the job reply of a finished read of a four-month conversation
between Sam (the user) and Jordan.

Everything is derived from one simulated day-by-day history, so the figures agree with each other:
the label counts of each day make the label progression, the weekly timeline, the counted signals
of the analyzers and the flow points; message totals, shares, dates and series lengths all come
from the same days. The random source is seeded, so the output is the same on every run.

Usage: generate_sample_report.py [output path]   (default: resources/sample-report-payload.json)
"""

import json
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean

from history import (COMPLETED_AT, DAYS, THEM, YOU, at_ms, excerpts_and_evidence, flow_points, iso_at,
                     label_progression, simulate, totals, weekly_buckets)
from sections import (analyzer_metrics, cinematic, episodes, gap_insights, pattern_memory, relationship_intelligence,
                      relationship_os, taxonomy_metric)

# --------------------------------------------------------------------------- the reply

def build():
    days = simulate()
    sent, received = totals(days, "you"), totals(days, "them")
    total = sent + received
    excerpts, evidence = excerpts_and_evidence()
    excerpt_ids = [x["id"] for x in excerpts]
    progression = label_progression(days)
    buckets = weekly_buckets(days)
    metrics = analyzer_metrics(days, evidence)
    metrics["taxonomy_142"] = taxonomy_metric(days, evidence, progression, buckets, flow_points(days))
    eps = episodes(excerpt_ids)
    first_ms = at_ms(0, 8, 14)
    last_ms = at_ms(DAYS - 1, 22, 51)
    os_layer = relationship_os(days, excerpt_ids)
    results = {
        "jobId": "sample",
        "schemaVersion": "results.v7",
        "messageCount": total,
        "totalMessages": total,
        "completedAt": COMPLETED_AT,
        "healthScore": 68,
        "verdictLabel": "Strained, recovering",
        "personalization": {"userName": YOU, "contactName": THEM, "relationshipTrack": "romantic",
                            "relationshipState": "still_together", "analysisIntent": "understand_dynamic",
                            "question": "Why did things fall apart in May, and are we okay now?"},
        "conversation": {"source": "messages", "participants": [YOU, THEM], "relationshipTrack": "romantic"},
        "stats": {"totalMessages": total, "messagesByParticipant": {YOU: sent, THEM: received},
                  "activeDays": sum(1 for d in days if d["you"] + d["them"]),
                  "dateRange": {"start": first_ms, "end": last_ms},
                  "firstMessageAt": iso_at(first_ms), "lastMessageAt": iso_at(last_ms)},
        "llmSummary": {
            "verdictLabel": "Strained, recovering",
            "summaryText": f"Over four months and {total:,} messages, {YOU} and {THEM} went from easy warmth to a "
                           "sharp rupture on 3 May and back to something close to where they started. The rupture "
                           "came from a long-running loop: Sam reaches for reassurance, Jordan cools off to cope, "
                           "and each reads the other's move as the problem.",
            "takeaways": ["Warmth never disappeared; it went quiet for three weeks in May.",
                          f"{YOU} made most of the repair attempts; {THEM}'s apology on 15 May is the one that "
                          "landed.",
                          "Plans came back before affection did, and affection followed within a week.",
                          "The pursue-and-withdraw loop is weaker in June but not gone."],
            "sourceLabel": "Full history, every message",
        },
        "timeline": {"buckets": buckets},
        "metrics": metrics,
        "relationshipIntelligence": relationship_intelligence(days, excerpts),
        "relationshipIntelligenceOS": os_layer,
        "messageGapInsights": gap_insights(days, total),
        "patternMemory": pattern_memory(eps),
        "episodePatterns": eps,
        "messageExcerpts": [{k: v for k, v in x.items() if k != "labels"} for x in excerpts],
        "dataQuality": {"parsedMessages": total, "skippedLines": 0, "mediaPlaceholders": 143},
    }
    results["cinematic"] = cinematic(days, metrics, excerpts)
    return {
        "jobId": "sample",
        "status": "completed",
        "stage": "complete",
        "message": "Your read is ready.",
        "messageCount": total,
        "totalMessages": total,
        "resultsAvailable": True,
        "resultsInline": True,
        "completedAt": COMPLETED_AT,
        "results": results,
    }


# --------------------------------------------------------------------------- readable output

def dump(value, indent=0):
    """Pretty JSON that keeps lists of plain numbers or short texts on one line."""
    pad = "  " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f'{pad}  {json.dumps(k)}: {dump(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(isinstance(v, (int, float, str, bool)) or v is None for v in value):
            line = "[" + ", ".join(json.dumps(v, ensure_ascii=False) for v in value) + "]"
            if len(line) <= 100 or all(not isinstance(v, str) for v in value):
                return line
        items = [pad + "  " + dump(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / \
        "sample-report-payload.json"
    out.write_text(dump(build()) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
