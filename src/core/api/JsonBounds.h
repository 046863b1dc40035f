#pragma once

// Holds a JSON reply to a nesting depth and a number of containers before Qt builds its document.
// Qt gives every non-empty object or array a node of about 160 bytes and nests to 1,024 levels, so a
// 16 MB reply of arrays nested a thousand deep becomes more than a gigabyte of nodes that no reader
// ever looks at. One linear pass over the bytes (aware of strings and their escapes) replaces each
// value nested deeper than the depth bound, and each container past the count bound, with `null`,
// and Qt parses what is left. A sound reply is handed on untouched, without a copy.
//
// Pure functions: safe on any thread.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtGlobal>

namespace qv::JsonBounds {

// The deepest nesting kept: the top level's object or array is level 1. The deepest reply of the
// service nests 5 levels (a measured answer's citations), a report 9.
inline constexpr int maximumDepth = 32;
// The most objects and arrays kept in one reply, counted in the order they open. A sound reply holds
// a few dozen and a report about 3,000; the largest lists the client still reads whole (100,002
// reads, 50,000 claims or people of who is who) hold up to 150,000. Half a million of Qt's nodes
// cost at most about 120 MB, and only while the reply is read.
inline constexpr qint64 maximumContainers = 500'000;

struct Pruned
{
    // The bytes to parse: the input itself (shared, not copied) when nothing was replaced.
    QByteArray bytes;
    // Objects and arrays left in `bytes`.
    qint64 containers = 0;
    // Values replaced by null.
    qint64 replaced = 0;
    // A bracket closes what it does not open, or a replaced value never ends: the input is not
    // JSON, whatever its other parts.
    bool malformed = false;
};

Pruned prune(const QByteArray& json, int depthLimit = maximumDepth, qint64 containerLimit = maximumContainers);

// `QJsonDocument::fromJson` of the pruned bytes; a malformed input reports a parse error.
QJsonDocument parse(const QByteArray& json, QJsonParseError* error = nullptr, int depthLimit = maximumDepth,
    qint64 containerLimit = maximumContainers);

} // namespace qv::JsonBounds
