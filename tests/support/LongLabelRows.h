#pragma once

#include "TwoDirections.h"

#include <QString>
#include <QTest>

namespace qv::test {

// A "text" column with one row for each long run a label may be sent as: one letter repeated, Latin
// and Hebrew letters in turn, joined emoji, line feeds and control characters.
inline void addLongLabelRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("100,000 letters") << QString(100'000, QLatin1Char('m'));
    QTest::newRow("Latin and Hebrew letters in turn") << alternating(100'000);
    QTest::newRow("joined emoji") << QString::fromUtf8("\U0001F469\u200D\U0001F467\u200D").repeated(25'000);
    QTest::newRow("line feeds") << QStringLiteral("a\n").repeated(50'000);
    QTest::newRow("control characters") << QString::fromUcs4(U"\x01\x02\x7f\x9f").repeated(25'000);
}

} // namespace qv::test
