#pragma once

// A job reply at the size of a long relationship, made from the built-in sample reply: ten years of
// daily buckets in the timeline and the label progression, weekly buckets in the taxonomy's
// canonical timeline, thousands of extra analyzers, message excerpts and episodes, all lifelike and
// consistent in their dates. The sample keeps its narrated report, so the reveal plays as it does on
// the sample. Made at run time (a few hundred milliseconds), so no large file is kept anywhere; the
// same shape always gives the same bytes.

#include <QByteArray>

namespace qv::largereport {

struct Shape
{
    int days = 3653; // ten years of daily buckets, ending where the sample ends
    int extraMetrics = 2000;
    int excerpts = 5000; // the sample's own excerpts included
    int episodes = 1000;
};

// The grown reply as compact JSON; `sampleReply` is the sample report's reply.
QByteArray reply(const QByteArray& sampleReply, const Shape& shape = {});

// The sample reply whose first scene's headline is `characters` characters of ordinary words,
// the way a broken service might send it.
QByteArray withLongHeadline(const QByteArray& sampleReply, qsizetype characters);

// The sample reply narrating `count` scenes: the sample's own, told over and over under headlines
// of their own, as a service that splits a long history finely might send them.
QByteArray withScenes(const QByteArray& sampleReply, int count);

// The sample reply with every list a report holds `count` long: the action plan, the signal anchors,
// the takeaways, the named signals, the evidence manifest, the uncertainty notes, the loop alerts,
// the trigger patterns, the forecast's watchlist and likely states, the timeline's highlights and
// points, the participants and the pattern memory's loops and states.
QByteArray withLongLists(const QByteArray& sampleReply, int count);

// The sample reply whose closing read's action plan alone is `count` steps long, each a sentence of
// one to three findings to talk over, as a service that turns every finding into a step might send it.
QByteArray withLongActionPlan(const QByteArray& sampleReply, int count);

// The sample reply whose rerun timeline carries `count` deltas (the sample's own among them): shares
// and rates as signed fractions, counts and minutes as signed whole numbers, a few unchanged, each
// under a name of its own, as a service that compares every measure per side and week might send.
QByteArray withLongDeltas(const QByteArray& sampleReply, int count);

// The sample reply whose label progression has `count` windows in `x` (dates running on from the
// sample's first day; the series stay as sent) and lists its labels over and over, `count` entries in
// all, as a service that names a label once per window might send them.
QByteArray withRepeatedLabels(const QByteArray& sampleReply, int count);

// The sample reply in the older taxonomy shape: no label progression, a canonical timeline of
// `buckets` empty buckets and top labels of one label named `labels` times.
QByteArray withOlderTaxonomy(const QByteArray& sampleReply, int buckets, int labels);

// The sample reply whose pattern memory holds `count` dominant loops and whose episodes are `count`
// long, every loop and every episode of one type and bare of anything else.
QByteArray withLoopsAndEpisodes(const QByteArray& sampleReply, int count);

// The sample reply whose positivity ratio cites `count` evidence ids, each of its own.
QByteArray withLongEvidence(const QByteArray& sampleReply, int count);

// The sample reply whose timeline's first bucket carries the user's signals under `count` names (the
// sample's own among them).
QByteArray withSignalNames(const QByteArray& sampleReply, int count);

// The sample reply narrating `count` scenes of one line each: an id and a short headline, nothing
// else, as a service that names every week might send them.
QByteArray withOneLineScenes(const QByteArray& sampleReply, int count);

// The sample reply whose dossier lists carry fifteen texts `characters` long: three named signals'
// summaries, three evidence items, three uncertainty notes, three story beats and three quoted
// excerpts; ordinary words when `spaces`, else one unbroken run of letters.
QByteArray withLongListTexts(const QByteArray& sampleReply, qsizetype characters, bool spaces);

// The sample reply whose timeline holds `count` empty buckets in place of its own, as a service that
// sends a bucket for every minute of a long history, stripped of all it knows, might send them.
QByteArray withTimelineBuckets(const QByteArray& sampleReply, int count);

} // namespace qv::largereport
