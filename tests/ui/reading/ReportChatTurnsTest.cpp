#include "ReportChatFixture.h"
#include "Snapshot.h"
#include "TestRegistry.h"
#include "TwoDirections.h"

#include "core/util/Settings.h"
#include "ui/design/RowButton.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// Counts the turns a chat's list of turns is given from its making on, and the turns of the event
// loop in which a text of one of them grew.
class TurnWatch : public QObject
{
public:
    explicit TurnWatch(QWidget& turns) { turns.installEventFilter(this); }

    int made() const { return m_made; }
    int grown() const { return m_grown; }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ChildAdded)
            return false;
        if (auto* view = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            ++m_made;
            for (ReadingText* text : view->findChildren<ReadingText*>())
                connect(text, &ReadingText::grown, this, [this] { ++m_grown; });
        }
        return false;
    }

private:
    int m_made = 0;
    int m_grown = 0;
};

} // namespace

// The chat's turns as a list made near the screen: a short chat stands whole, a long one is made as it
// is read, a question adds only its own turns, a made turn is measured once until it grows, and what
// follows the turns follows them at once.
class ReportChatTurnsTest : public QObject, ReportChatFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The block after the turns (the reading row while an answer is pending, then the next
    // suggestions) stands below the last turn as soon as the turns change, the page laid out whole at
    // once: never over a turn that grew, nor a turn late.
    void blockAfterTheTurnsFollowsThem()
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        StandInReply slow = StandInReply::json(200, R"({"response":"They do.","suggestedQuestions":["Why?"]})");
        slow.delay = 300ms;
        service->on("POST", chatPath, slow);
        const auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        const auto follows = [&shown, &area](const QString& block) {
            const QWidget* conversation = shown.findChild<QWidget*>("conversation");
            const QList<QWidget*> after = visibleNamed(shown, block);
            const QWidget* last = shown.madeTurns().last();
            return after.size() == 1 && after[0]->isVisible()
                && after[0]->y() == conversation->geometry().bottom() + 1 + 20
                && last->mapTo(conversation, QPoint(0, last->height())).y() == conversation->height()
                && shown.height()
                == std::max(area->viewport()->height(), shown.heightForWidth(area->viewport()->width()));
        };
        for (auto* chip : shown.findChildren<VitrelUI::RowButton*>())
            if (chip->text() == ReportChatModel::starterSuggestions.first())
                chip->click();
        QVERIFY(follows("readingRow"));
        QEventLoop answered;
        connect(model.get(), &ReportChatModel::isAnsweringChanged, &answered, &QEventLoop::quit);
        answered.exec();
        QCOMPARE(shown.madeTurns().size(), 2);
        QVERIFY(follows("suggestions"));
    }

    // A question asked adds its turns below the others, which stay the same views in the same places.
    void askedTurnsAreAddedBelowTheOthers()
    {
        service->on("POST", askPath,
            StandInReply::json(200, R"({"status":"answered","claims":[{"text":"Four minutes.","citations":[]}]})"));
        open();
        for (const QString question : {"One?", "Two?", "Three?"})
            answer(question);
        QApplication::processEvents();
        QCOMPARE(panel->firstMadeTurn(), 0);
        const QList<QWidget*> before = panel->madeTurns();
        QCOMPARE(before.size(), 6);
        QList<QPointer<QWidget>> kept;
        for (QWidget* view : before)
            kept.append(view);
        answer("Four?");
        QApplication::processEvents();
        QCOMPARE(panel->firstMadeTurn(), 0);
        const QList<QWidget*> after = panel->madeTurns();
        QCOMPARE(after.size(), 8);
        QCOMPARE(after.mid(0, 6), before);
        for (const QPointer<QWidget>& view : kept)
            QVERIFY(view);
        QCOMPARE(after[6]->accessibleName(), "You asked: Four?");
        QCOMPARE(after[7]->objectName(), "measured");
    }

    // A long chat opens with the turns on screen made, from the first, and space standing for the rest:
    // as many views as a short chat's, and a page as tall as the whole chat.
    void longChatOpensWithWhatIsOnScreen()
    {
        longChat(60);
        const auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        QCOMPARE(shown.firstMadeTurn(), 0);
        const QList<QWidget*> made = shown.madeTurns();
        QVERIFY2(made.size() <= 2 * ReportChatPanel::madeAtOnce, qPrintable(QString::number(made.size())));
        QCOMPARE(made.first()->accessibleName(), "You asked: Question 0?");
        QCOMPARE(shown.findChildren<ReadingText*>().size(), made.size());
        // The screen and the screenful below it are filled.
        const QWidget* last = made.last();
        QVERIFY(last->mapTo(area->widget(), QPoint(0, last->height())).y() >= 2 * area->viewport()->height());
        QVERIFY(area->verticalScrollBar()->maximum() > 10 * area->viewport()->height());
    }

    // A chat of thirty turns on a screen tall enough for all of it: every turn made, each one the
    // conversation's spacing below the one before, from the top of the conversation down, and the
    // composer below the last.
    void chatOfThirtyTurnsStandsInOrder()
    {
        longChat(15);
        const auto area = scrolled(3'200);
        ReportChatPanel& shown = panelIn(*area);
        const QList<QWidget*> made = shown.madeTurns();
        QCOMPARE(shown.firstMadeTurn(), 0);
        QCOMPARE(made.size(), 30);
        const QWidget* conversation = shown.findChild<QWidget*>("conversation");
        int bottom = -1;
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QRect at(made[i]->mapTo(conversation, QPoint(0, 0)), made[i]->size());
            QCOMPARE(at.top(), i == 0 ? 0 : bottom + 1 + 14);
            QCOMPARE(made[i]->accessibleName().isEmpty(), i % 2 == 1);
            bottom = at.bottom();
        }
        QCOMPARE(conversation->height(), bottom + 1);
        QVERIFY(shown.field()->mapTo(&shown, QPoint(0, 0)).y() > conversation->mapTo(&shown, QPoint(0, bottom)).y());
        snapshot(shown, QStringLiteral("chat-30-turns"));
    }

    // Read a screen at a time to the end and back, every turn is made in its place, in order, while
    // the views kept at once stay a few screenfuls' worth.
    void longChatReadsThroughEveryTurn()
    {
        longChat(60);
        const auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        QScrollBar* bar = area->verticalScrollBar();
        QStringList seen(model->turns().size());
        qsizetype mostMade = 0;
        const auto look = [&] {
            const QList<QWidget*> made = shown.madeTurns();
            mostMade = std::max(mostMade, made.size());
            for (qsizetype i = 0; i < made.size(); ++i) {
                const QString name = made[i]->accessibleName();
                seen[shown.firstMadeTurn() + i] = name.isEmpty() ? made[i]->objectName() : name;
            }
        };
        look();
        for (int screens = 0; bar->value() < bar->maximum() && screens < 200; ++screens) {
            scrollTo(*area, bar->value() + bar->pageStep());
            look();
        }
        QCOMPARE(bar->value(), bar->maximum());
        for (int i = 0; i < 60; ++i) {
            QCOMPARE(seen[2 * i], QStringLiteral("You asked: Question %1?").arg(i));
            QCOMPARE(seen[2 * i + 1], QStringLiteral("measured"));
        }
        QVERIFY2(mostMade < model->turns().size() / 2, qPrintable(QString::number(mostMade)));
        // At the end, the last turns sit right above the composer.
        QCOMPARE(shown.firstMadeTurn() + shown.madeTurns().size(), model->turns().size());
        for (int screens = 0; bar->value() > 0 && screens < 200; ++screens)
            scrollTo(*area, bar->value() - bar->pageStep());
        QCOMPARE(shown.firstMadeTurn(), 0);
        QCOMPARE(shown.madeTurns().first()->accessibleName(), "You asked: Question 0?");
        // No space stands above the first turn.
        const QWidget* conversation = shown.findChild<QWidget*>("conversation");
        QCOMPARE(shown.madeTurns().first()->mapTo(conversation, QPoint(0, 0)).y(), 0);
    }

    // A question asked at the end of a long chat adds its two turns below the ones made, which stay;
    // asked while the reader is at the top, it adds space at the end and makes nothing.
    void questionInALongChatAddsOnlyItsTurns_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("at the end") << true;
        QTest::newRow("at the top") << false;
    }

    void questionInALongChatAddsOnlyItsTurns()
    {
        QFETCH(bool, atEnd);
        longChat(60);
        const auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        QScrollBar* bar = area->verticalScrollBar();
        if (atEnd) {
            for (int screens = 0; bar->value() < bar->maximum() && screens < 200; ++screens)
                scrollTo(*area, bar->maximum());
        }
        QList<QPointer<QWidget>> before;
        for (QWidget* view : shown.madeTurns())
            before.append(view);
        const qsizetype first = shown.firstMadeTurn();
        answer("One more?");
        QApplication::processEvents();
        QCOMPARE(shown.firstMadeTurn(), first);
        const QList<QWidget*> after = shown.madeTurns();
        QCOMPARE(after.size(), before.size() + (atEnd ? 2 : 0));
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(after[i], before[i].data());
        if (atEnd)
            QCOMPARE(after[before.size()]->accessibleName(), "You asked: One more?");
        // Either way the reader finds it at the end.
        for (int screens = 0; bar->value() < bar->maximum() && screens < 200; ++screens)
            scrollTo(*area, bar->maximum());
        const QList<QWidget*> atLast = shown.madeTurns();
        QCOMPARE(shown.firstMadeTurn() + atLast.size(), model->turns().size());
        QCOMPARE(atLast[atLast.size() - 2]->accessibleName(), "You asked: One more?");
    }

    void chatGrownWithItsPanelOpenKeepsTheTurnsNearTheScreen_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("read at the end") << true;
        QTest::newRow("read at the top") << false;
    }

    // A chat asked question by question with its panel open keeps only the turns within a few
    // screenfuls of what is shown, however long it grows: the reader following its end, or going back
    // to its top after each answer.
    void chatGrownWithItsPanelOpenKeepsTheTurnsNearTheScreen()
    {
        QFETCH(bool, atEnd);
        constexpr int questions = 100;
        service->on("POST", askPath,
            StandInReply::json(200, R"({"status":"answered","claims":[{"text":"Four minutes.","citations":[]}]})"));
        const auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        const auto* turns = shown.findChild<VitrelUI::LazyRows*>("turns");
        QScrollBar* bar = area->verticalScrollBar();
        int mostMade = 0;
        for (int i = 0; i < questions; ++i) {
            answer(QStringLiteral("Question %1?").arg(i));
            scrollTo(*area, atEnd ? bar->maximum() : 0);
            mostMade = std::max(mostMade, turns->builtCount());
        }
        QCOMPARE(model->turns().size(), 2 * questions);
        QVERIFY2(mostMade < questions / 2, qPrintable(QString::number(mostMade)));
        const int screen = area->viewport()->height();
        const int reach = (ReportChatPanel::keptScreens + 2) * screen;
        for (int i = 0; i < turns->count(); ++i) {
            if (const QWidget* view = turns->cell(i)) {
                const int top = view->mapTo(area->widget(), QPoint()).y() - bar->value();
                QVERIFY2(top + view->height() >= -reach && top <= screen + reach, qPrintable(QString::number(i)));
            }
        }
        const QWidget* near = turns->cell(atEnd ? turns->count() - 1 : 0);
        QVERIFY(near);
        QCOMPARE(near->accessibleName(), atEnd ? QString() : QStringLiteral("You asked: Question 0?"));
    }

    // A made turn is measured for its height once, and again only after a turn of the event loop in
    // which a text of it grew, however often the chat asks for the heights of its turns as it is read
    // through and as a reply grows.
    void madeTurnsAreMeasuredOnceUntilTheyGrow_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("response");
        QTest::newRow("a long chat") << 60 << QString();
        QTest::newRow("a long reply") << 0 << QStringLiteral("a\n").repeated(5'000);
        QTest::newRow("a long reply after a long chat") << 30 << alternating(20'000);
    }

    void madeTurnsAreMeasuredOnceUntilTheyGrow()
    {
        QFETCH(int, questions);
        QFETCH(QString, response);
        longChat(questions);
        const auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        QScrollBar* bar = area->verticalScrollBar();
        const TurnWatch watch(*shown.findChild<QWidget*>("turns"));
        const int measured = shown.turnsMeasured();
        if (!response.isEmpty()) {
            service->on("POST", chatPath,
                StandInReply::json(
                    200, QJsonDocument(QJsonObject {{"response", response}}).toJson(QJsonDocument::Compact)));
            service->on("POST", askPath, StandInReply::json(404, "{}"));
            scrollTo(*area, bar->maximum());
            answer("How fast?");
        }
        for (int screens = 0; bar->value() < bar->maximum() && screens < 200; ++screens)
            scrollTo(*area, bar->value() + bar->pageStep());
        const auto laidOut = [&shown] {
            const QList<ReadingText*> texts = shown.findChildren<ReadingText*>();
            return std::all_of(texts.cbegin(), texts.cend(), [](const ReadingText* text) { return text->isLaidOut(); });
        };
        QTRY_VERIFY(laidOut());
        for (int screens = 0; bar->value() > 0 && screens < 200; ++screens)
            scrollTo(*area, bar->value() - bar->pageStep());
        QCOMPARE(bar->value(), 0);
        QVERIFY(watch.made() > 0);
        QCOMPARE(watch.grown() > 0, !response.isEmpty());
        QVERIFY2(shown.turnsMeasured() - measured <= watch.made() + watch.grown(),
            qPrintable(QStringLiteral("%1 measured, %2 made, %3 grown")
                           .arg(shown.turnsMeasured() - measured)
                           .arg(watch.made())
                           .arg(watch.grown())));
    }
};

QV_TEST_CLASS(ReportChatTurnsTest)
#include "ReportChatTurnsTest.moc"
