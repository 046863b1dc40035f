#include "ui/design/BreakRule.h"

#include <algorithm>

namespace qv::BreakRule {

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;

// Whether the code point `c` continues the cluster before it rather than starting one.
bool continuesCluster(char32_t c, bool afterJoiner)
{
    if (afterJoiner)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
        return true;
    default:
        break;
    }
    // Joiners, emoji skin tones and the tags of subdivision flags.
    return c == zeroWidthJoiner || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

bool breaksAfter(QChar c)
{
    return (c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F)) || c == zeroWidthSpace;
}

QString laidOut(const QString& text, QList<qsizetype>* inserted)
{
    Run run;
    return laidOut(text, run, inserted);
}

QString laidOut(const QString& text, Run& run, QList<qsizetype>* inserted)
{
    return laidOut(text, run, inserted, nullptr);
}

QString laidOut(const QString& text, Run& run, QList<qsizetype>* inserted, QList<qsizetype>* pieceEnds)
{
    QString out;
    qsizetype copiedUpTo = 0;
    qsizetype added = 0;
    // A piece that holds enough changes ends just after the place to break at `at` in the laid-out text.
    const auto mayEndPiece = [&](qsizetype at) {
        if (run.changes < changesPerPiece && run.clustered < clusteredPerPiece)
            return;
        if (pieceEnds)
            pieceEnds->append(at + 1);
        run.changes = 0;
        run.clustered = 0;
    };
    const auto insertBefore = [&](qsizetype at) {
        if (out.isNull())
            out.reserve(text.size() + text.size() / 32 + 1);
        out.append(QStringView(text).mid(copiedUpTo, at - copiedUpTo));
        if (inserted)
            inserted->append(out.size());
        // The run is one the rule breaks: its clusters count.
        run.clustered += run.joined;
        run.joined = 0;
        mayEndPiece(out.size());
        out.append(zeroWidthSpace);
        copiedUpTo = at;
        ++added;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (breaksAfter(unit)) {
            // A line feed begins a paragraph of its own, which counts afresh.
            const bool paragraphEnds = unit == u'\n';
            const Run before = run;
            run = Run {};
            if (!paragraphEnds) {
                run.changes = before.changes;
                run.clustered = before.clustered;
            }
            mayEndPiece(i + added);
            continue;
        }
        // The second half of a pair belongs to the code point of the first.
        if (unit.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
            ++run.units;
            ++run.cluster;
            continue;
        }
        const char32_t c = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
            ? QChar::surrogateToUcs4(unit, text[i + 1])
            : unit.unicode();
        // Each unit counts once: the second half of a pair adds its own above.
        const qsizetype width = 1;

        qsizetype weight = width;
        const QChar::Script script = QChar::script(c);
        const QChar::Direction direction = QChar::direction(c);
        const bool strong = direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL;
        if (script != QChar::Script_Common && script != QChar::Script_Inherited) {
            const bool rightToLeft = direction == QChar::DirR || direction == QChar::DirAL;
            if (run.script >= 0 && (run.script != script || (strong && rightToLeft != run.rightToLeft))) {
                weight += scriptChangeWeight;
                ++run.changes;
            }
            run.script = script;
            if (strong)
                run.rightToLeft = rightToLeft;
        }

        const bool joined = continuesCluster(c, run.afterJoiner);
        run.afterJoiner = c == zeroWidthJoiner;
        if (run.units > 0 && run.units + weight > longestUnbrokenRun) {
            insertBefore(i);
            run.units = 0;
            run.cluster = 0;
        } else if (joined && run.cluster > 0 && run.cluster + (c > 0xFFFF ? 2 : 1) > longestCluster) {
            insertBefore(i);
            run.units = 0;
            run.cluster = 0;
        } else if (!joined) {
            run.cluster = 0;
        }
        run.units += weight;
        run.cluster += width;
        if (QChar::category(c) == QChar::Other_Control)
            ++run.clustered;
        else if (joined)
            run.joined += c > 0xFFFF ? 2 : 1;
    }
    if (out.isNull())
        return text;
    out.append(QStringView(text).mid(copiedUpTo));
    return out;
}

qsizetype sentPosition(const QList<qsizetype>& inserted, qsizetype position)
{
    const auto before = std::lower_bound(inserted.cbegin(), inserted.cend(), position);
    return position - qsizetype(before - inserted.cbegin());
}

} // namespace qv::BreakRule
