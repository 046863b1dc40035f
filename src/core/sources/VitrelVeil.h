#pragma once

// Local redaction: replaces card numbers, e-mail addresses, links, phone numbers and street
// addresses with neutral tokens, then masks the participants' names, counting the replacements of
// each rule. A pure function of its arguments that never fails; safe to call from any thread.

#include <map>

#include <QString>
#include <QStringList>

namespace qv::VitrelVeil {

struct Options
{
    bool emails = false;
    bool phones = false;
    bool urls = false;
    bool creditCards = false;
    bool addresses = false;
    bool namesInText = false;

    static constexpr Options off() { return {}; }
    static constexpr Options everything() { return { true, true, true, true, true, true }; }

    bool operator==(const Options&) const = default;
};

struct Result
{
    QString text;
    // Replacements per rule key ("cards", "emails", "urls", "phones", "addresses", "names"); a rule
    // that replaced nothing has no entry.
    std::map<QString, int> counts;

    int total() const;
};

Result redact(const QString& text, const Options& options, const QStringList& participantNames);

} // namespace qv::VitrelVeil
