#include "TestRegistry.h"
#include "TwoDirections.h"

#include "ui/design/BreakRule.h"

#include <utility>

#include <QTest>
#include <QTextBoundaryFinder>

using namespace qv;
using qv::test::alternating;

namespace {

QString times(const QString& piece, int count)
{
    return piece.repeated(count);
}

// The longest stretch of `text` without a place where Qt may break a line.
qsizetype longestWithoutABreak(const QString& text)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return longest;
}

qsizetype longestCluster(const QString& text)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype longest = 0;
    qsizetype last = 0;
    for (qsizetype at = clusters.toNextBoundary(); at >= 0; at = clusters.toNextBoundary()) {
        longest = std::max(longest, at - last);
        last = at;
    }
    return longest;
}

} // namespace

class BreakRuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A sound text is laid out as sent; any other gets only zero-width spaces, never more than it
    // needs, and then has a place to break and a cluster's end within the rule's bounds.
    void laidOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sound");

        const QString family = QString::fromUtf8("\U0001F469\U0001F3FD\u200D\U0001F91D\u200D\U0001F468\U0001F3FF");
        QTest::newRow("sentences") << times(QStringLiteral("You reply within the hour. "), 400) << true;
        QTest::newRow("Hebrew and English words")
            << times(QString::fromUtf8("She said \u05E9\u05DC\u05D5\u05DD and left. "), 400) << true;
        QTest::newRow("a couple with skin tones") << times(family + QLatin1Char(' '), 200) << true;
        QTest::newRow("letters with marks") << times(QString::fromUtf8("e\u0301\u0323 "), 500) << true;
        QTest::newRow("a long address") << QStringLiteral("https://example.com/") + QString(900, QLatin1Char('a'))
                                        << true;
        QTest::newRow("a text with its own zero-width spaces")
            << times(QString(900, QLatin1Char('x')) + BreakRule::zeroWidthSpace, 20) << true;

        QTest::newRow("one script without a break") << QString(100'000, QLatin1Char('x')) << false;
        QTest::newRow("two directions without a break") << alternating(100'000) << false;
        QTest::newRow("joined emoji") << times(QString::fromUtf8("\U0001F468\u200D"), 4'999)
                + QString::fromUtf8("\U0001F468")
                                      << false;
        QTest::newRow("combining marks") << QLatin1Char('a') + times(QString::fromUtf8("\u0301\u0323"), 50'000)
                                         << false;
        QTest::newRow("control characters") << times(QString::fromUcs4(U"\x01\x02\x7f\x9f"), 25'000) << false;
        QTest::newRow("direction marks") << times(QString::fromUtf8("\u202B\u05D0\u202A\u0061"), 25'000) << false;
    }

    void laidOut()
    {
        QFETCH(QString, text);
        QFETCH(bool, sound);
        QList<qsizetype> inserted;
        const QString laid = BreakRule::laidOut(text, &inserted);
        if (sound) {
            QCOMPARE(laid, text);
            QVERIFY(inserted.isEmpty());
            return;
        }
        QCOMPARE(laid.size(), text.size() + inserted.size());
        QString sent = laid;
        for (auto at = inserted.crbegin(); at != inserted.crend(); ++at) {
            QCOMPARE(laid.at(*at), BreakRule::zeroWidthSpace);
            sent.remove(*at, 1);
        }
        QCOMPARE(sent, text);
        QVERIFY(longestWithoutABreak(laid) <= BreakRule::longestUnbrokenRun + 1);
        QVERIFY(longestCluster(laid) <= BreakRule::longestCluster + 1);
        // No more spaces than a run changing script at every letter needs.
        QVERIFY(
            inserted.size() <= text.size() / (BreakRule::longestUnbrokenRun / (1 + BreakRule::scriptChangeWeight)) + 1);
    }

    // A change of script or direction counts for more than a letter: a run that changes at every
    // letter breaks far sooner than one in a single script.
    void scriptChangesShortenTheRun()
    {
        QList<qsizetype> oneScript;
        QList<qsizetype> twoDirections;
        BreakRule::laidOut(QString(10'000, QLatin1Char('x')), &oneScript);
        BreakRule::laidOut(alternating(10'000), &twoDirections);
        QCOMPARE(oneScript.size(), 9);
        QVERIFY(twoDirections.size() >= 10'000 / (BreakRule::longestUnbrokenRun / BreakRule::scriptChangeWeight));
    }

    // Pieces of one paragraph count as one run: the rule over the pieces gives what it gives over
    // the whole.
    void piecesCountAsOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one script") << QString(5'000, QLatin1Char('x'));
        QTest::newRow("two directions") << alternating(5'000);
        QTest::newRow("joined emoji") << times(QString::fromUtf8("\U0001F468\u200D"), 300);
        QTest::newRow("marks") << QLatin1Char('a') + QString(3'000, QChar(0x0301));
    }

    void piecesCountAsOne()
    {
        QFETCH(QString, text);
        for (const qsizetype piece : {qsizetype(7), qsizetype(333), qsizetype(1'000)}) {
            BreakRule::Run run;
            QString laid;
            qsizetype at = 0;
            while (at < text.size()) {
                qsizetype end = std::min(text.size(), at + piece);
                // A piece never ends between the halves of a pair.
                if (end < text.size() && text.at(end - 1).isHighSurrogate())
                    ++end;
                laid += BreakRule::laidOut(text.mid(at, end - at), run);
                at = end;
            }
            QCOMPARE(laid, BreakRule::laidOut(text));
        }
    }

    // A paragraph may be cut into pieces only where a line may break, and only once a piece holds
    // `changesPerPiece` changes of script or direction inside its runs: never in a sound text, nor
    // in a long run of one script.
    void piecesEndAtAPlaceToBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::newRow("sentences") << times(QStringLiteral("You reply within the hour. "), 4'000) << 0 << 0;
        QTest::newRow("Hebrew and English words")
            << times(QString::fromUtf8("She said \u05E9\u05DC\u05D5\u05DD and left. "), 4'000) << 0 << 0;
        QTest::newRow("one script without a break") << QString(100'000, QLatin1Char('x')) << 0 << 0;
        // Each letter a change: a piece of some changesPerPiece letters and the run to the next break.
        const int letters = 100'000;
        const int perPiece = int(BreakRule::changesPerPiece);
        QTest::newRow("two directions without a break")
            << alternating(letters) << letters / (2 * perPiece) << letters / perPiece;
        QTest::newRow("two directions in words") << times(alternating(40) + QLatin1Char(' '), letters / 40)
                                                 << letters / (2 * perPiece) << letters / perPiece;

        // Units no sound text holds: a piece of some clusteredPerPiece of them and the run to the next
        // place to break. Marks and joined emoji count only in runs the rule breaks.
        QTest::newRow("words with marks") << times(QString::fromUtf8("e\u0301\u0323 "), 25'000) << 0 << 0;
        QTest::newRow("Hindi words") << times(
            QString::fromUtf8("\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E "), 8'000)
                                     << 0 << 0;
        const auto clustered = [](const QString& text) {
            const int units = int(text.size());
            const int perPiece = int(BreakRule::clusteredPerPiece);
            return std::pair {units / (4 * perPiece), units / perPiece + 1};
        };
        const QList<std::pair<const char*, QString>> heavy {
            {"marks without a break", times(QString::fromUtf8("e\u0300\u0301\u0302\u0303\u0304\u0305\u0306"), 12'500)},
            {"joined emoji", times(QString::fromUtf8("\U0001F468\u200D"), 25'000)},
            {"control characters", times(QString::fromUcs4(U"\x01\x02\x7f\x9f"), 25'000)},
            {"control characters between tabs", times(QString::fromUcs4(U"\x01\x02\x7f\x9f\t"), 20'000)},
        };
        for (const auto& [name, text] : heavy) {
            const auto [fewest, most] = clustered(text);
            QTest::newRow(name) << text << fewest << most;
        }
    }

    void piecesEndAtAPlaceToBreak()
    {
        QFETCH(QString, text);
        QFETCH(int, fewest);
        QFETCH(int, most);
        BreakRule::Run run;
        QList<qsizetype> inserted;
        QList<qsizetype> ends;
        const QString laid = BreakRule::laidOut(text, run, &inserted, &ends);
        QCOMPARE(laid, BreakRule::laidOut(text));
        QVERIFY2(ends.size() >= fewest && ends.size() <= most, qPrintable(QString::number(ends.size())));
        qsizetype last = 0;
        for (const qsizetype end : ends) {
            QVERIFY(end > last && end <= laid.size());
            QVERIFY(BreakRule::breaksAfter(laid.at(end - 1)));
            last = end;
        }
    }

    void sentPosition_data()
    {
        QTest::addColumn<QList<qsizetype>>("inserted");
        QTest::addColumn<qsizetype>("laid");
        QTest::addColumn<qsizetype>("sent");
        QTest::newRow("none") << QList<qsizetype> {} << qsizetype(40) << qsizetype(40);
        QTest::newRow("before the first") << QList<qsizetype> {10, 21} << qsizetype(10) << qsizetype(10);
        QTest::newRow("after the first") << QList<qsizetype> {10, 21} << qsizetype(11) << qsizetype(10);
        QTest::newRow("after both") << QList<qsizetype> {10, 21} << qsizetype(30) << qsizetype(28);
    }

    void sentPosition()
    {
        QFETCH(QList<qsizetype>, inserted);
        QFETCH(qsizetype, laid);
        QFETCH(qsizetype, sent);
        QCOMPARE(BreakRule::sentPosition(inserted, laid), sent);
    }
};

QV_TEST_CLASS(BreakRuleTest)
#include "BreakRuleTest.moc"
