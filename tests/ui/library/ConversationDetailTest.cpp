/*
 * Checks the conversation pane in two layers: the texts derived from a conversation, and the
 * widgets that show them. Table rows feed textsFor, whose fields are compared one by one; the same
 * conversation then goes through setConversation, so the widgets are held to the same
 * expectations. Other tests cover the empty pane, the fit of the texts at two sizes, and the
 * analyse request by click and by shortcut. The zone and locale from initTestCase have to be in
 * place first, since the dates are local and the message counts are grouped.
 */
#include "TestRegistry.h"

#include "LibraryTestSupport.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/TextLine.h"
#include "ui/library/ConversationDetail.h"

#include <ctime>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

// QtTest carries table columns in QVariant, so the type needs a metatype before addColumn and
// QFETCH use it. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ConversationDetail::Texts)

namespace {

// Numbers are padded to four digits: 7 gives +15550000007 and 1234 gives +15550001234. Counting
// starts at 1, so a shorter list is a prefix of a longer one, and a count of 0 gives an empty
// list.
QStringList handles(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("+1555000%1").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

// Noon in the local zone. From 1 March 2024 to 29 days later New York moves its clocks forward, so
// that range lasts an hour less than 29 full days and still has to read 29d.
QDateTime local(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// The number in shown is how many handles the pane lists, not how many the conversation has. The
// expected list is therefore the first handles in their given order.
ConversationDetail::Texts texts(const char* eyebrow, const char* messages, const char* spanning,
    const char* participants, const char* label, int shown, std::optional<QString> more = std::nullopt)
{
    ConversationDetail::Texts t;
    t.eyebrow = QString::fromUtf8(eyebrow);
    t.name = QStringLiteral("Thread");
    t.messages = QString::fromUtf8(messages);
    t.spanning = QString::fromUtf8(spanning);
    t.participants = QString::fromUtf8(participants);
    t.participantsLabel = QString::fromUtf8(label);
    t.handles = handles(shown);
    t.more = std::move(more);
    return t;
}

} // namespace

class ConversationDetailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "America/New_York");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void printsTheConversation_data()
    {
        QTest::addColumn<ChatDatabase::Conversation>("conversation");
        QTest::addColumn<ConversationDetail::Texts>("expected");
        const auto thread
            = [](QStringList h, qint64 count, std::optional<QDateTime> first, std::optional<QDateTime> last) {
                  return conversation(1, QStringLiteral("Thread"), std::move(h), count, first, last);
              };
        const QDateTime day = local(2024, 3, 1);
        QTest::newRow("one handle") << thread(handles(1), 12345, day, day)
                                    << texts("One to one", "12,345", "1d", "1", "participant", 1);
        // The unit follows the length of the span: 29 days print as 29d, 30 as 1mo, 364 as 12mo,
        // 365 as 1.0y and 912 as 2.5y. If either end is missing, a dash stands in.
        QTest::newRow("two handles") << thread(handles(2), 2, day, day.addDays(29))
                                     << texts("Group thread", "2", "29d", "2", "participants", 2);
        QTest::newRow("no handles") << thread({}, 0, std::nullopt, day)
                                    << texts("One to one", "0", "—", "0", "participants", 0);
        QTest::newRow("six handles, no more line")
            << thread(handles(6), 5, day, day.addDays(30)) << texts("Group thread", "5", "1mo", "6", "participants", 6);
        // Six handles are listed at most and the rest are counted: 7 - 6 = 1 more, 20 - 6 = 14,
        // 1234 - 6 = 1228.
        QTest::newRow("seven handles") << thread(handles(7), 5, day,
            day.addDays(364)) << texts("Group thread", "5", "12mo", "7", "participants", 6, QStringLiteral("+1 more"));
        QTest::newRow("twenty handles") << thread(handles(20), 5, day, day.addDays(365))
                                        << texts("Group thread", "5", "1.0y", "20", "participants", 6,
                                               QStringLiteral("+14 more"));
        QTest::newRow("1234 handles print without grouping")
            << thread(handles(1234), 5, day, day.addDays(912))
            << texts("Group thread", "5", "2.5y", "1234", "participants", 6, QStringLiteral("+1228 more"));
        // A last date before the first reads as one day, just like a conversation that starts and
        // ends on the same day.
        QTest::newRow("last before first")
            << thread(handles(1), 5, day, day.addDays(-3)) << texts("One to one", "5", "1d", "1", "participant", 1);
        QTest::newRow("missing last") << thread(handles(1), 5, day, std::nullopt)
                                      << texts("One to one", "5", "—", "1", "participant", 1);
    }

    void printsTheConversation()
    {
        QFETCH(ChatDatabase::Conversation, conversation);
        QFETCH(ConversationDetail::Texts, expected);
        const ConversationDetail::Texts actual = ConversationDetail::textsFor(conversation);
        QCOMPARE(actual.eyebrow, expected.eyebrow);
        QCOMPARE(actual.messages, expected.messages);
        QCOMPARE(actual.spanning, expected.spanning);
        QCOMPARE(actual.participants, expected.participants);
        QCOMPARE(actual.participantsLabel, expected.participantsLabel);
        QCOMPARE(actual.handles, expected.handles);
        QCOMPARE(actual.more, expected.more);

        // The pane shows exactly those texts, and the participants list only with handles.
        ConversationDetail pane;
        pane.setConversation(conversation);
        QStringList figures;
        for (auto* line : pane.findChildren<VitrelUI::TextLine*>(QStringLiteral("figureValue")))
            figures << line->text();
        QCOMPARE(figures, (QStringList {expected.messages, expected.spanning, expected.participants}));
        QCOMPARE(pane.findChildren<VitrelUI::TextLine*>(QStringLiteral("handle")).size(), expected.handles.size());
        QCOMPARE(pane.findChild<VitrelUI::TextLine*>(QStringLiteral("more")) != nullptr, expected.more.has_value());
        QVERIFY(pane.analyzeButton());
    }

    void emptyStateInvites()
    {
        ConversationDetail pane;
        QVERIFY(!pane.analyzeButton());
        QStringList texts;
        for (auto* line : pane.findChildren<VitrelUI::TextLine*>())
            texts << line->text();
        for (auto* label : pane.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(ConversationDetail::emptyTitle));
        QVERIFY(texts.contains(ConversationDetail::emptyHint));
    }

    void everyTextFitsANarrowShortPane_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("hintUnder");
        // The pane's width beside the sidebar and the list in a 960-point window, and a roomy one.
        QTest::newRow("minimum window") << 400 << 560 << true;
        QTest::newRow("wide window") << 900 << 900 << false;
    }
    void everyTextFitsANarrowShortPane()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, hintUnder);
        ConversationDetail pane;
        // Nine handles fill the six lines and need the line for the other three, so the height
        // checks below run against a long pane.
        pane.setConversation(
            conversation(12345, QStringLiteral("Family group with a name long enough to take two lines"), handles(9)));
        pane.resize(width, height);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane, qv::test::stateTimeoutMs));
        QCOMPARE(pane.isHintUnderButton(), hintUnder);
        auto* hint = pane.findChild<VitrelUI::TextLine*>(QStringLiteral("hint"));
        QVERIFY(hint);
        QVERIFY2(!hint->isCut(), qPrintable(QString::number(hint->width())));
        // right() and bottom() name the last pixel inside, hence the strict comparisons. The
        // mapped point further down lies one past the hint's last row, so it may equal the pane's
        // height: 560 in a pane 560 high still fits.
        QVERIFY(hint->geometry().right() < pane.width());
        QVERIFY(pane.analyzeButton()->geometry().bottom() < pane.height());
        QVERIFY(hint->mapTo(&pane, QPoint(0, hint->height())).y() <= pane.height());
        snapshot(pane, QStringLiteral("conversation-detail-%1x%2").arg(width).arg(height));
    }

    void buttonAndShortcutAnalyse()
    {
        QWidget window;
        auto* pane = new ConversationDetail(&window);
        window.resize(700, 600);
        const ChatDatabase::Conversation one = conversation(5, QStringLiteral("Ann"), handles(1));
        pane->setConversation(one);
        window.show();
        // Qt matches a shortcut in the active window, so the test activates the window and waits
        // before it sends the key.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        QSignalSpy analyze(pane, &ConversationDetail::analyzeRequested);
        pane->analyzeButton()->click();
        QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(analyze.count(), 2);
        // Index 1 is the request made by the shortcut, which has to carry the conversation set on
        // the pane.
        QCOMPARE(analyze.at(1).first().value<ChatDatabase::Conversation>(), one);

        // With nothing selected the shortcut is gone with the button.
        pane->setConversation(std::nullopt);
        QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(analyze.count(), 2);
    }
};

QV_TEST_CLASS(ConversationDetailTest)
#include "ConversationDetailTest.moc"
