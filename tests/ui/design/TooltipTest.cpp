#include "TestRegistry.h"

#include "ui/design/TextLine.h"
#include "ui/design/Tooltip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

const QChar ellipsis(0x2026);

QString lines(qsizetype count, const QString& line)
{
    QStringList all;
    for (qsizetype i = 0; i < count; ++i)
        all << line;
    return all.join(QLatin1Char('\n'));
}

// What the tip shown now reads, as the user reads it: its markup, if any, taken away.
QString shownText()
{
    auto* label = qobject_cast<QLabel*>(Tooltip::shownTip());
    if (!label)
        return {};
    if (!Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The tip is put away at once, so that each case sees its own.
void putAway()
{
    if (QWidget* tip = Tooltip::shownTip())
        tip->hide();
}

void hover(QWidget& widget, QPoint at)
{
    QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &help);
}

} // namespace

class TooltipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { putAway(); }

    void bounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const qsizetype letters = Tooltip::maxLetters;
        const qsizetype most = Tooltip::maxLines;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short") << QStringLiteral("Close") << QStringLiteral("Close");
        QTest::newRow("a few lines") << QStringLiteral("One\ntwo\nthree") << QStringLiteral("One\ntwo\nthree");
        QTest::newRow("letters at the bound") << QString(letters, u'W') << QString(letters, u'W');
        QTest::newRow("lines at the bound") << lines(most, QStringLiteral("a")) << lines(most, QStringLiteral("a"));
        QTest::newRow("long line") << QString(5 * letters, u'W') << QString(letters - 1, u'W') + ellipsis;
        QTest::newRow("many lines") << lines(500, QStringLiteral("warning"))
                                    << lines(most, QStringLiteral("warning")) + ellipsis;
        QTest::newRow("line feeds") << QString(80, u'W') + QString(9'919, u'\n') + u'x'
                                    << QString(80, u'W') + QString(most - 1, u'\n') + ellipsis;
        QTest::newRow("other line breaks")
            << lines(most + 5, QStringLiteral("a")).replace(u'\n', QChar::LineSeparator)
            << lines(most, QStringLiteral("a")).replace(u'\n', QChar::LineSeparator) + ellipsis;
        // Lines within the bound whose letters are not: cut by letters.
        QTest::newRow("mixed, letters first")
            << lines(most, QString(100, u'm')) << lines(most, QString(100, u'm')).first(letters - 1) + ellipsis;
        // Short lines past the bound of lines, long ones after them: cut by lines.
        QTest::newRow("mixed, lines first") << lines(most + 1, QStringLiteral("m")) + QString(5 * letters, u'W')
                                            << lines(most, QStringLiteral("m")) + ellipsis;
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("surrogate pair at the cut")
            << QString(letters - 2, u'a') + face + QString(10, u'a') << QString(letters - 2, u'a') + ellipsis;
        QTest::newRow("surrogate pair before the cut")
            << QString(letters - 3, u'a') + face + QString(10, u'a') << QString(letters - 3, u'a') + face + ellipsis;
    }

    void bounds()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString bounded = Tooltip::bounded(text);
        QCOMPARE(bounded, expected);
        QVERIFY(bounded.size() <= Tooltip::maxLetters);
        QVERIFY(bounded.count(u'\n') + bounded.count(QChar::LineSeparator) < Tooltip::maxLines);
    }

    // A tip too wide or too tall for its screen is wrapped and kept on it; a short one shows as given,
    // and a text that looks like markup reads as written.
    void staysWithinItsScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reads");
        QTest::newRow("short") << QStringLiteral("Close") << QStringLiteral("Close");
        QTest::newRow("markup") << QStringLiteral("<b>bold</b>\nnext") << QStringLiteral("<b>bold</b>\nnext");
        QTest::newRow("one run") << QString(100'000, u'W') << QString();
        QTest::newRow("words") << QStringLiteral("word ").repeated(20'000) << QString();
        QTest::newRow("line feeds") << QString(80, u'W') + QString(9'919, u'\n') + u'x' << QString();
    }

    void staysWithinItsScreen()
    {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        QWidget host;
        host.resize(200, 100);
        host.show();
        const QRect room = host.screen()->availableGeometry();
        Tooltip::show(host.mapToGlobal(QPoint(190, 90)), text, &host);
        QWidget* tip = Tooltip::shownTip();
        QVERIFY(tip);
        QVERIFY2(room.contains(tip->geometry()),
            qPrintable(
                QStringLiteral("%1x%2 at %3,%4").arg(tip->width()).arg(tip->height()).arg(tip->x()).arg(tip->y())));
        if (!reads.isEmpty())
            QCOMPARE(shownText(), reads);
        else
            QVERIFY(shownText().size() < 2 * Tooltip::maxLetters);
    }

    // A widget's own tooltip goes the same way as a painted place's.
    void widgetTooltipIsBounded()
    {
        QWidget host;
        host.resize(200, 100);
        host.setToolTip(lines(500, QStringLiteral("Remove warning")));
        host.show();
        hover(host, QPoint(10, 10));
        QCOMPARE(shownText(), Tooltip::bounded(host.toolTip()));
        putAway();
        host.setToolTip(QStringLiteral("Remove <i>x</i>"));
        hover(host, QPoint(10, 10));
        QCOMPARE(shownText(), QStringLiteral("Remove <i>x</i>"));
    }

    // A line cut short offers its text as a tip of the place it paints, bounded like any other.
    void paintedPlaceIsBounded()
    {
        TextLine line(lines(500, QStringLiteral("metric key")));
        line.resize(60, 20);
        line.show();
        hover(line, QPoint(10, 10));
        QCOMPARE(shownText(), Tooltip::bounded(line.drawnText()));
        QCOMPARE(shownText().count(u'\n'), Tooltip::maxLines - 1);
    }
};

QV_TEST_CLASS(TooltipTest)
#include "TooltipTest.moc"
