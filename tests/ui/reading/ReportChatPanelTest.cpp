#include "RunTask.h"
#include "StandInService.h"
#include "TabChain.h"
#include "TestRegistry.h"

#include "ReportChatFixture.h"
#include "Snapshot.h"
#include "TwoDirections.h"

#include "core/api/ReportChatReply.h"
#include "core/util/Settings.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/VitrelMotion.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

QStringList chipTitles(const QWidget& panel)
{
    QStringList titles;
    for (auto* chip : panel.findChildren<VitrelUI::RowButton*>())
        if (!chip->isHidden())
            titles.append(chip->text());
    return titles;
}

} // namespace

class ReportChatPanelTest : public QObject, ReportChatFixture
{
    Q_OBJECT

    // The panel in its scroll area (scrolled()) with a question answered by the whole-report route with
    // `response`. `arrived` is shown the reply's text just after the panel made its turn, before the
    // event loop turns again.
    std::unique_ptr<QScrollArea> answeredWith(
        const QString& response, const std::function<void(ReadingText&)>& arrived = {})
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on("POST", chatPath,
            StandInReply::json(
                200, QJsonDocument(QJsonObject {{"response", response}}).toJson(QJsonDocument::Compact)));
        auto area = scrolled();
        ReportChatPanel& shown = panelIn(*area);
        bool seen = false;
        const QMetaObject::Connection watching = connect(model.get(), &ReportChatModel::turnsChanged, &shown, [&] {
            auto* plate = shown.findChild<QWidget*>("discussed");
            if (!arrived || !plate || seen)
                return;
            seen = true;
            arrived(*plate->findChild<ReadingText*>("turnText"));
        });
        answer("How fast?");
        disconnect(watching);
        return area;
    }

    // A reply in each form of text, each repeated as often as given: sentences (a paragraph each when
    // `onLines`, else all in one), letters of two directions without a break, line feeds, a letter
    // with combining marks, joined emoji and control characters.
    static void replyRows(int sentences, bool onLines, int marks, int emoji, int controls)
    {
        QTest::addColumn<QString>("response");
        const QString sentence
            = QStringLiteral("They reply within the hour on most evenings.") + QChar(onLines ? u'\n' : u' ');
        QTest::newRow(onLines ? "paragraphs of sentences" : "sentences") << sentence.repeated(sentences);
        QTest::newRow("two directions without a break") << alternating(20'000);
        QTest::newRow("line feeds") << QStringLiteral("a\n").repeated(5'000);
        QTest::newRow("combining marks") << (QLatin1Char('e') + QString(7, QChar(0x0301))).repeated(marks);
        QTest::newRow("joined emoji") << QString::fromUtf8("\U0001F469\u200D\U0001F467\u200D").repeated(emoji);
        QTest::newRow("control characters") << QString::fromUcs4(U"\x01\x02\x7f\x9f").repeated(controls);
    }

private Q_SLOTS:
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void newChat()
    {
        open();
        QCOMPARE(panel->suggestionsTitle(), "Try one");
        QCOMPARE(chipTitles(*panel), ReportChatModel::starterSuggestions);
        QVERIFY(!panel->askButton()->isActionEnabled());
        QCOMPARE(panel->askButton()->faceOpacity(), 0.45);
        const QStringList shown = shownTexts(*panel);
        QCOMPARE(shown.mid(0, 3),
            (QStringList {"Chat with your chat history", "Ask this conversation anything.",
                QString::fromUtf8(ReportChatPanel::intro)}));
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get(), qv::test::stateTimeoutMs));
        QTRY_VERIFY(panel->field()->hasFocus());
        snapshot(*panel, "chat-new");
    }

    // The field's card and the "Ask" button stand side by side as one bar of one height.
    void composerIsOneHeight()
    {
        open();
        QWidget* card = panel->field()->parentWidget();
        QCOMPARE(card->height(), panel->askButton()->height());
        QCOMPARE(card->y(), panel->askButton()->y());
        const QRect field = panel->field()->geometry();
        QVERIFY(qAbs(field.center().y() - card->height() / 2) <= 1);
    }

    void blankDraftSendsNothing()
    {
        open();
        QTest::keyClicks(panel->field(), "   ");
        QCOMPARE(model->draft(), "   ");
        QVERIFY(!panel->askButton()->isActionEnabled());
        QTest::keyClick(panel->field(), Qt::Key_Return);
        QVERIFY(model->turns().isEmpty());
        QVERIFY(service->requests().empty());
    }

    void draftIsCappedInCharacters_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kept");
        QTest::newRow("700 letters") << "a" << 700 << 500;
        QTest::newRow("500 letters stay") << "a" << 500 << 500;
        // One character of two code units each, and one of a base and a combining mark.
        QTest::newRow("700 emoji") << QString::fromUtf8("😀") << 700 << 500;
        QTest::newRow("700 accented") << QString::fromUtf8("e\u0301") << 700 << 500;
        QTest::newRow("flags of four units") << QString::fromUtf8("🇫🇷") << 501 << 500;
    }

    void draftIsCappedInCharacters()
    {
        QFETCH(QString, unit);
        QFETCH(int, count);
        QFETCH(int, kept);
        open();
        const QString pasted = unit.repeated(count);
        panel->field()->setFocus();
        panel->field()->insert(pasted); // as a paste does: an edit by the user
        QCOMPARE(model->draft(), unit.repeated(kept));
        QCOMPARE(panel->field()->text(), unit.repeated(kept));
        QCOMPARE(panel->field()->cursorPosition(), int(unit.repeated(kept).size()));
    }

    // A cut draft keeps the cursor where the user left it.
    void capKeepsTheCursor()
    {
        open();
        panel->field()->insert(QString(499, QLatin1Char('a')));
        panel->field()->setCursorPosition(10);
        panel->field()->insert("xyz");
        QCOMPARE(model->draft().size(), 500);
        QCOMPARE(model->draft().mid(10, 3), "xyz");
        QCOMPARE(panel->field()->cursorPosition(), 13);
    }

    void chipSendsAtOnce()
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        StandInReply slow = StandInReply::json(200, R"({"response":"They do.","suggestedQuestions":["Why?"]})");
        slow.delay = 300ms;
        service->on("POST", chatPath, slow);
        open();
        model->setDraft("left over");
        const QString chip = ReportChatModel::starterSuggestions.first();
        for (auto* button : panel->findChildren<VitrelUI::RowButton*>())
            if (button->text() == chip)
                button->click();
        QCOMPARE(model->turns().size(), 1);
        QCOMPARE(model->draft(), "");
        QCOMPARE(panel->field()->text(), "");
        QVERIFY(panel->showsReadingRow());
        QCOMPARE(panel->suggestionsTitle(), "");
        QVERIFY(shownTexts(*panel).contains(chip));
        QVERIFY(shownTexts(*panel).contains("Reading your report…"));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isAnswering(), stateTimeoutMs);
        QApplication::processEvents();
        QVERIFY(!panel->showsReadingRow());
        QCOMPARE(panel->suggestionsTitle(), "Ask next");
        QCOMPARE(chipTitles(*panel), QStringList {"Why?"});
        QVERIFY(shownTexts(*panel).contains("They do."));
    }

    // The suggestions made after an answer are read before the composer below them, and the composer's
    // card shows when its field has the keyboard.
    void theComposerIsReadLastAndShowsTheKeyboard()
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on(
            "POST", chatPath, StandInReply::json(200, R"({"response":"They do.","suggestedQuestions":["Why?"]})"));
        open();
        panel->show();
        QVERIFY(QTest::qWaitForWindowActive(panel.get(), qv::test::stateTimeoutMs));
        model->setDraft(QStringLiteral("Who writes first?"));
        panel->askButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isAnswering(), stateTimeoutMs);
        QApplication::processEvents();
        QCOMPARE(chipTitles(*panel), QStringList {"Why?"});

        const TabWalk walk = walkTabs(panel.get());
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        const qsizetype chip = walk.stops.indexOf(QStringLiteral("Why?"));
        const qsizetype field = walk.reached.indexOf(panel->field());
        QVERIFY2(chip >= 0 && chip < field, qPrintable(walk.stops.join(u',')));

        QWidget* card = panel->field()->parentWidget();
        panel->field()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The card's top edge, away from the field and its caret.
        const QRect edge(0, 0, card->width(), 2);
        const QImage focused = card->grab(edge).toImage();
        snapshot(*panel, "chat-composer-focused");
        panel->field()->clearFocus();
        QApplication::processEvents();
        QVERIFY(card->grab(edge).toImage() != focused);
    }

    // The field the keyboard is on stays in view as answers come in above it, so the next question is
    // never typed out of sight; a reader scrolled up away from it stays where they are until they type.
    void theFieldKeepsInViewAsTheChatGrows_data()
    {
        QTest::addColumn<bool>("scrolledAway");
        QTest::newRow("asked from the field") << false;
        QTest::newRow("reader scrolled up") << true;
    }
    void theFieldKeepsInViewAsTheChatGrows()
    {
        QFETCH(bool, scrolledAway);
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on("POST", chatPath,
            StandInReply::json(200,
                QJsonDocument(QJsonObject {
                                  {"response", QStringLiteral("They reply within the hour on most evenings.\n").repeated(12)}})
                    .toJson(QJsonDocument::Compact)));
        auto area = scrolled(420);
        ReportChatPanel& shown = panelIn(*area);
        QWidget* card = shown.field()->parentWidget();
        const auto cardShows = [&] {
            const QRect rect(card->mapTo(area->viewport(), QPoint()), card->size());
            return area->viewport()->rect().contains(rect);
        };
        shown.field()->setFocus(Qt::OtherFocusReason);
        QVERIFY(cardShows());
        answer(QStringLiteral("How fast?"));
        settleTurns(*area);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QVERIFY(cardShows());

        if (scrolledAway) {
            area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            settleTurns(*area);
        }
        const int before = area->verticalScrollBar()->value();
        answer(QStringLiteral("And after a fight?"));
        settleTurns(*area);
        QCOMPARE(cardShows(), !scrolledAway);
        if (scrolledAway) {
            QCOMPARE(area->verticalScrollBar()->value(), before);
            QTest::keyClicks(shown.field(), QStringLiteral("Why"));
            QVERIFY(cardShows());
            QCOMPARE(shown.field()->text(), QStringLiteral("Why"));
        }
    }

    void turns_data()
    {
        QTest::addColumn<QByteArray>("ask");
        QTest::addColumn<QByteArray>("chat");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("verified, one left out")
            << QByteArray(R"({"status":"answered","rejected":1,"verification":{"status":"verified"},
                "claims":[{"text":"You reply in 4 minutes.","citations":[{"summary":"Reply time","id":"m1"},
                {"id":"m2"},{"type":"x"}]},{"text":"They reply in 9.","citations":[]}]})")
            << QByteArray() << "measured"
            << QStringList {"You reply in 4 minutes.", "Reply time  ·  m2", "They reply in 9.",
                   "Checked against your report", "1 sentence left out for not matching the numbers"};
        QTest::newRow("unverified, three left out")
            << QByteArray(R"({"status":"answered","rejected":3,"verification":{"status":"partial"},
                "claims":[{"text":"A.","citations":[{"type":"x"}]}]})")
            << QByteArray() << "measured"
            << QStringList {"A.", "From your measurements", "3 sentences left out for not matching the numbers"};
        QTest::newRow("no verification, none left out")
            << QByteArray(R"({"status":"answered","rejected":0,"claims":[{"text":"B.","citations":[]}]})")
            << QByteArray() << "measured" << QStringList {"B.", "From your measurements"};
        QTest::newRow("discussed with limitations")
            << QByteArray("") << QByteArray(R"({"response":"<b>Not</b> **bold**","limitations":["Thin data."]})")
            << "discussed" << QStringList {"<b>Not</b> **bold**", "From your report as a whole", "Thin data."};
        QTest::newRow("discussed alone") << QByteArray("") << QByteArray(R"({"response":"Plain."})") << "discussed"
                                         << QStringList {"Plain.", "From your report as a whole"};
    }

    void turns()
    {
        QFETCH(QByteArray, ask);
        QFETCH(QByteArray, chat);
        QFETCH(QString, plate);
        QFETCH(QStringList, shown);
        service->on("POST", askPath, ask.isEmpty() ? StandInReply::json(404, "{}") : StandInReply::json(200, ask));
        if (!chat.isEmpty())
            service->on("POST", chatPath, StandInReply::json(200, chat));
        open();
        answer("How fast?");
        QApplication::processEvents();
        auto* view = panel->findChild<QWidget*>(plate);
        QVERIFY(view);
        QCOMPARE(shownTexts(*view), shown);
        QCOMPARE(panel->findChild<QWidget*>("question")->accessibleName(), "You asked: How fast?");
        settle(*panel, panel->contentWidth());
        snapshot(*panel, QStringLiteral("chat-") + QTest::currentDataTag());
    }

    // Once an answer is in and its fade has run, the panel stands still: no text is laid out again and
    // no layout is asked for, turn after turn.
    void answeredChatIsAtRest_data()
    {
        QTest::addColumn<QByteArray>("ask");
        QTest::addColumn<QByteArray>("chat");
        QTest::newRow("discussed") << QByteArray()
                                   << QByteArray(R"({"response":"They reply within the hour on most evenings, and )"
                                                 R"(sooner when the thread runs warm.","limitations":["Thin data."]})");
        QTest::newRow("measured") << QByteArray(R"({"status":"answered","claims":[{"text":"You reply in 4 )"
                                                R"(minutes, they in nine.","citations":[{"summary":"Reply time"}]}]})")
                                  << QByteArray();
    }

    void answeredChatIsAtRest()
    {
        QFETCH(QByteArray, ask);
        QFETCH(QByteArray, chat);
        service->on("POST", askPath, ask.isEmpty() ? StandInReply::json(404, "{}") : StandInReply::json(200, ask));
        if (!chat.isEmpty())
            service->on("POST", chatPath, StandInReply::json(200, chat));
        open(560);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get(), qv::test::stateTimeoutMs));
        answer("How fast do we each reply to the other after a quiet day?");
        for (auto* fadeIn : panel->findChildren<SpringAnimation*>("turnFadeIn"))
            fadeIn->setCurrentTime(fadeIn->duration());
        turnEventLoop(10);
        const LayoutWatch watch(*panel);
        turnEventLoop(30);
        QCOMPARE(watch.textLayouts(), 0);
        QCOMPARE(watch.layoutRequests(), 0);
    }

    void noticeShowsBetweenBubbles()
    {
        service->on("POST", askPath, StandInReply::json(429, "{}"));
        open();
        answer("One?");
        QApplication::processEvents();
        auto* notice = panel->findChild<VitrelUI::EmptyNote*>("notice");
        QVERIFY(notice);
        QCOMPARE(notice->text(), QString::fromUtf8(ReportChatModel::rateLimitedNotice));
    }

    // Clearing the chat fades its turns out where they stood, over the arrive motion (a 0.2-second fade
    // with reduce motion on), and only then takes them away; "Try one" returns at once.
    void clearedTurnsFadeOut_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("spring") << false;
        QTest::newRow("reduce motion") << true;
    }

    void clearedTurnsFadeOut()
    {
        QFETCH(bool, reduceMotion);
        Settings::shared().setReduceMotion(reduceMotion);
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on("POST", chatPath, StandInReply::json(200, R"({"response":"They do."})"));
        open();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get(), qv::test::stateTimeoutMs));
        answer("Who?");
        QApplication::processEvents();
        const QList<QPointer<QWidget>> turns {
            panel->findChild<QWidget*>("question"), panel->findChild<QWidget*>("discussed")};
        QVERIFY(turns[0] && turns[1]);
        // The turns have arrived: their fade-ins are run to the end.
        for (auto* fadeIn : panel->findChildren<SpringAnimation*>("turnFadeIn"))
            fadeIn->setCurrentTime(fadeIn->duration());
        QVERIFY(!turns[0]->graphicsEffect() && !turns[1]->graphicsEffect());

        model->clear();
        QCOMPARE(panel->suggestionsTitle(), "Try one");
        QList<QPointer<SpringAnimation>> fades;
        for (auto* fade : panel->findChildren<SpringAnimation*>("turnFadeOut"))
            fades.append(fade);
        QCOMPARE(fades.size(), 2);
        const int duration = Vitrel::Motion::arrive(reduceMotion).durationMs();
        if (reduceMotion)
            QCOMPARE(duration, 200);
        for (const QPointer<SpringAnimation>& fade : fades) {
            fade->pause();
            QCOMPARE(fade->duration(), duration);
            fade->setCurrentTime(0);
        }
        for (const QPointer<QWidget>& turn : turns) {
            QVERIFY(!turn->isHidden());
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(turn->graphicsEffect());
            QVERIFY(effect);
            QCOMPARE(effect->opacity(), 1.0);
        }
        QVERIFY(panel->findChild<QWidget*>("conversation")->isVisible());

        for (const QPointer<SpringAnimation>& fade : fades)
            fade->setCurrentTime(duration / 2);
        for (const QPointer<QWidget>& turn : turns) {
            const double opacity = static_cast<QGraphicsOpacityEffect*>(turn->graphicsEffect())->opacity();
            QVERIFY2(opacity > 0 && opacity < 1, qPrintable(QString::number(opacity)));
        }

        for (const QPointer<SpringAnimation>& fade : fades)
            fade->setCurrentTime(duration);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QWidget>& turn : turns)
            QVERIFY(!turn);
        QVERIFY(!panel->findChild<QWidget*>("conversation")->isVisible());
        QCOMPARE(chipTitles(*panel), ReportChatModel::starterSuggestions);
        Settings::shared().setReduceMotion(false);
    }

    // An opacity effect paints its whole turn offscreen at every frame: a turn taller than the faded
    // height (here an answer as long as the reader keeps, some 10,000 points tall) arrives and leaves
    // at once, while the question beside it still fades in and out.
    void tallTurnArrivesWithoutAFade_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("fades");
        QTest::newRow("a paragraph") << 600 << true;
        QTest::newRow("as long as kept") << int(ReportChatReply::responseLimit) << false;
    }

    void tallTurnArrivesWithoutAFade()
    {
        QFETCH(int, characters);
        QFETCH(bool, fades);
        const QString response = QStringLiteral("They reply within the hour on most evenings. ")
                                     .repeated(characters / 45 + 1)
                                     .left(characters);
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on("POST", chatPath,
            StandInReply::json(200,
                QJsonDocument(QJsonObject {{QStringLiteral("response"), response}}).toJson(QJsonDocument::Compact)));
        open();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get(), qv::test::stateTimeoutMs));
        answer("How fast do we each reply?");
        // The answer's fade, if any, has only begun.
        QPointer<QWidget> question = panel->findChild<QWidget*>("question");
        QPointer<QWidget> discussed = panel->findChild<QWidget*>("discussed");
        QVERIFY(question && discussed);
        QCOMPARE(discussed->graphicsEffect() != nullptr, fades);
        for (auto* fadeIn : panel->findChildren<SpringAnimation*>("turnFadeIn"))
            fadeIn->setCurrentTime(fadeIn->duration());
        settle(*panel, 640);
        QCOMPARE(discussed->height() <= ReportChatPanel::fadedTurnHeight, fades);
        saveSnapshot(panel->grab(QRect(0, 0, 640, 900)).toImage(), QStringLiteral("chat-answer-%1").arg(characters));

        model->clear();
        QCOMPARE(panel->findChildren<SpringAnimation*>("turnFadeOut").size(), fades ? 2 : 1);
        QCOMPARE(discussed->isHidden(), !fades);
        for (auto* fadeOut : panel->findChildren<SpringAnimation*>("turnFadeOut"))
            fadeOut->setCurrentTime(fadeOut->duration());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!question && !discussed);
        QVERIFY(!panel->findChild<QWidget*>("conversation")->isVisible());
    }

    // A chat cleared while the panel is not shown (another tab is open) drops its turns at once.
    void clearedWhileHiddenDropsAtOnce()
    {
        service->on("POST", askPath, StandInReply::json(429, "{}"));
        open();
        answer("One?");
        QApplication::processEvents();
        QPointer<QWidget> question = panel->findChild<QWidget*>("question");
        QVERIFY(question);
        model->clear();
        QVERIFY(panel->findChildren<SpringAnimation*>("turnFadeOut").isEmpty());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!question);
        QVERIFY(panel->findChild<QWidget*>("conversation")->isHidden());
    }

    // A reply's text is laid out at the one width the chat shows it at, once for each width the chat is
    // given, whatever it holds; it is shown whole, and a copy of it is the text as sent.
    void replyIsLaidOutOncePerWidth_data() { replyRows(40, false, 2'000, 2'000, 2'000); }

    void replyIsLaidOutOncePerWidth()
    {
        QFETCH(QString, response);
        const auto area = answeredWith(response);
        ReportChatPanel& shown = panelIn(*area);
        turnEventLoop(10);
        auto* plate = shown.findChild<QWidget*>("discussed");
        QVERIFY(plate);
        auto* text = plate->findChild<ReadingText*>("turnText");
        QVERIFY(text);
        for (const double width : {640.0, 500.0}) {
            const int before = text->layoutsDone();
            shown.setPageWidth(width);
            turnEventLoop(10);
            const int inPlate = shown.contentWidth() - 2 * int(Vitrel::Space::plateTight);
            QCOMPARE(text->width(), inPlate);
            // Its whole height at that width, inside the plate: nothing of it is cut.
            QCOMPARE(text->height(), text->heightForWidth(inPlate));
            QVERIFY(text->mapTo(plate, QPoint(0, text->height())).y() < plate->height());
            QCOMPARE(text->mapTo(plate, QPoint(0, 0)).x(), int(Vitrel::Space::plateTight));
            QCOMPARE(plate->width(), shown.contentWidth());
            QVERIFY(text->layoutsDone() - before <= 1);
        }
        scrollTo(*area, plate->mapTo(&shown, QPoint(0, 0)).y() - 40);
        snapshot(*area, QStringLiteral("chat-reply-") + QTest::currentDataTag());
        text->selectAll();
        text->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), response);
    }

    // A long reply arrives with one turn of its text laid out, the rest on the turns after; its plate
    // grows with it, a copy of it is whole at any moment, and it ends as tall as the same text laid
    // out whole at the plate's width.
    void longReplyGrowsInItsPlate_data() { replyRows(600, true, 2'500, 3'000, 5'000); }

    void longReplyGrowsInItsPlate()
    {
        QFETCH(QString, response);
        // What the reply's text holds as it arrives, read just after the panel made its turn.
        int arrivedBlocks = -1;
        QString copiedOnArrival;
        const auto area = answeredWith(response, [&](ReadingText& text) {
            arrivedBlocks = text.isLaidOut() ? 0 : text.document()->blockCount();
            text.selectAll();
            text.copy();
            copiedOnArrival = QGuiApplication::clipboard()->text();
        });
        ReportChatPanel& shown = panelIn(*area);
        QVERIFY(arrivedBlocks > 0 && arrivedBlocks <= ReadingText::blocksPerTurn);
        QCOMPARE(copiedOnArrival, response);

        auto* plate = shown.findChild<QWidget*>("discussed");
        auto* text = plate->findChild<ReadingText*>("turnText");
        QVERIFY(text->layoutsDone() <= 1);
        scrollTo(*area, plate->mapTo(&shown, QPoint(0, 0)).y() - 40);
        snapshot(*area, QStringLiteral("chat-reply-growing-") + QTest::currentDataTag());
        // Then at a narrower chat: laid out again, as it came.
        for (const double width : {640.0, 500.0}) {
            shown.setPageWidth(width);
            QTRY_VERIFY(text->isLaidOut());
            turnEventLoop(10);
            const int inPlate = shown.contentWidth() - 2 * int(Vitrel::Space::plateTight);
            std::unique_ptr<ReadingText> whole(
                ReadingText::plain(response, Vitrel::Typography::body(13.5), Vitrel::Palette::textShell, 4));
            whole->holdToWidth(inPlate);
            QTRY_VERIFY(whole->isLaidOut());
            QCOMPARE(text->plainText(), whole->plainText());
            QCOMPARE(text->width(), inPlate);
            QCOMPARE(text->height(), whole->height());
            QVERIFY(text->mapTo(plate, QPoint(0, text->height())).y() < plate->height());
        }
        text->selectAll();
        text->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), response);
    }

    void width_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000.0 << 720;
        QTest::newRow("narrow") << 600.0 << 600;
    }

    void width()
    {
        QFETCH(double, given);
        QFETCH(int, width);
        open(given);
        QCOMPARE(panel->contentWidth(), width);
        // A new width, as the dossier gives it while its window is resized, keeps the draft.
        panel->field()->setText(QStringLiteral("Why May?"));
        panel->setProperty("pageWidth", given == 1000.0 ? 600.0 : 1000.0);
        QCOMPARE(panel->contentWidth(), given == 1000.0 ? 600 : 720);
        QCOMPARE(panel->field()->text(), QStringLiteral("Why May?"));
    }
};

QV_TEST_CLASS(ReportChatPanelTest)
#include "ReportChatPanelTest.moc"
