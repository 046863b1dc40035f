/*
 * Drives the deep analysis view through a real model and API client against an HTTP service run by
 * the test, which streams its reply piece by piece. A test normally calls serve() to queue the
 * pieces, open() to build the view, clicks Run, and then lets pieces out through the shared gate
 * or calls finish() to let out the rest. It then compares the model's state and raw text with what
 * the view shows, what is copied and where the focus sits. A few tests exercise the prose widget
 * alone, with neither service nor view.
 */
#include "StandInService.h"
#include "TestRegistry.h"
#include "TwoDirections.h"

#include "AppAppearance.h"
#include "ReadingTestSupport.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "TabChain.h"

#include "ui/design/FocusMark.h"
#include "ui/design/RowButton.h"
#include "ui/design/Section.h"
#include "ui/reading/AnalysisProse.h"
#include "ui/reading/DeepAnalysisView.h"

#include <atomic>
#include <mutex>

#include <QClipboard>
#include <QTest>
#include <QTextBlock>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using Kind = DeepAnalysisModel::State::Kind;

const QString path = QStringLiteral("/quorvel/analyze-with-llm");

// The pieces of a reply that the test lets out one by one.
struct Gate
{
    // Guards the counters below, because the reply stream asks for pieces while the test changes
    // what it may have.
    std::mutex lock;
    QList<QByteArray> pieces;
    // Pieces with an index below released may go out, and sent counts those already handed over.
    // Since release() and end() cap released at the number of pieces, sent cannot run past the
    // list.
    int released = 0;
    int sent = 0;
    bool ended = false;

    // Tells the stream what to do at each poll: a piece to send, an empty array when nothing is
    // due yet, or nullopt to close the reply. With three pieces and release(1), the first call
    // returns piece 0 and later calls return empty arrays until more is released.
    std::optional<QByteArray> next()
    {
        std::lock_guard guard(lock);
        if (sent < released)
            return pieces.value(sent++);
        // Checked after the pieces, so end() never cuts a reply short: whatever is still queued
        // goes out first, and only then does the stream close.
        if (ended && sent >= pieces.size())
            return std::nullopt;
        return QByteArray();
    }
    void release(int count)
    {
        std::lock_guard guard(lock);
        // Capped, so asking for more than is left releases just the rest. The cast gives std::min
        // two arguments of the same type.
        released = std::min<int>(int(pieces.size()), released + count);
    }
    void end()
    {
        std::lock_guard guard(lock);
        released = int(pieces.size());
        ended = true;
    }
};

// Finds a button by its exact title, or returns nullptr, so a test can also check that a button is
// absent. Visibility is judged relative to root, which makes this work for views that are never
// shown as a window.
QAbstractButton* button(const QWidget& root, const QString& title)
{
    for (auto* b : root.findChildren<QAbstractButton*>())
        if (b->text() == title && b->isVisibleTo(&root))
            return b;
    return nullptr;
}

} // namespace

class DeepAnalysisViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchSettings> settings;
    // Created once in initTestCase() together with the settings and kept for the whole class,
    // while the members below are made anew for each test or data row.
    std::unique_ptr<AppAppearance> appearance;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<DeepAnalysisModel> model;
    std::unique_ptr<DeepAnalysisView> view;
    // Shared with the service's stream callback, which holds its own reference, so replacing or
    // resetting it here does not pull it from under a reply still in progress.
    std::shared_ptr<Gate> gate;

    // Builds the view on the current model and settles it at the width it was given. This starts
    // no run; the tests do that by clicking.
    void open()
    {
        view = std::make_unique<DeepAnalysisView>(*model, QStringLiteral("j1"), 120, 0.5, 640);
        settle(*view, 640);
    }

    // Sets the reply for the next run. Nothing is released yet, so the run stays in its waiting
    // stage until the test opens the gate. Call it before the click that starts the run.
    void serve(QList<QByteArray> pieces)
    {
        gate = std::make_shared<Gate>();
        gate->pieces = std::move(pieces);
        service->on(
            "POST", path, StandInReply::liveStream([g = gate] { return g->next(); }, 5ms, "text/plain; charset=utf-8"));
    }

    // Lets out the rest of the reply and waits until the model leaves the running state. The run
    // must already have been started, or the wait ends at once. A timeout returns from this helper
    // and not from the test, so callers check the outcome themselves.
    void finish()
    {
        gate->end();
        QTRY_VERIFY_WITH_TIMEOUT(model->state().kind != Kind::running, stateTimeoutMs);
        settle(*view, 640);
    }

private Q_SLOTS:
    void initTestCase()
    {
        appearance = std::make_unique<AppAppearance>();
        settings = std::make_unique<ScratchSettings>();
    }

    void init()
    {
        // The order follows the dependencies: the client needs the service's address, and the
        // model needs the client.
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        model = std::make_unique<DeepAnalysisModel>(*client);
    }

    void cleanup()
    {
        // Ends the stream before anything is torn down, so the callback stops answering with empty
        // pieces. Tests that never call serve() have no gate.
        if (gate)
            gate->end();
        // Torn down from the user to the used: the view refers to the model, the model to the
        // client, and the client talks to the service.
        view.reset();
        model.reset();
        client.reset();
        service.reset();
        gate.reset();
    }

    // A finished analysis on screen stands still: no text laid out again, no layout asked for.
    void finishedAnalysisIsAtRest()
    {
        serve({"The thread opens warm.\n\nIt **turns** in the spring, and both sides repair it; the evenings "
               "stay the warmest part of the day for months afterwards."});
        open();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), qv::test::stateTimeoutMs));
        button(*view, "Run the deep analysis")->click();
        finish();
        QCOMPARE(model->state().kind, Kind::done);
        // Lets the layout work caused by the end of the run drain first. The watch is created only
        // afterwards, so whatever it counts in the next 30 turns is work the resting view does by
        // itself.
        turnEventLoop(10);
        const LayoutWatch watch(*view);
        turnEventLoop(30);
        QCOMPARE(watch.textLayouts(), 0);
        QCOMPARE(watch.layoutRequests(), 0);
    }

    void idle()
    {
        open();
        auto* section = view->findChild<VitrelUI::Section*>();
        QCOMPARE(section->titleLabel()->text(), "AI deep analysis");
        QCOMPARE(section->noteText()->text(), QString::fromUtf8(DeepAnalysisView::sectionNote));
        QVERIFY(!visibleNamed(*view, "idle").isEmpty());
        QVERIFY(button(*view, "Run the deep analysis"));
        QVERIFY(shownTexts(*view).contains(QString::fromUtf8(DeepAnalysisView::idleFootnote)));
        QVERIFY(!button(*view, "Copy"));
        snapshot(*view, "deep-idle");
    }

    void streamsThenFinishes()
    {
        // The cuts fall where parsing is hardest: the second piece ends inside an open bold mark,
        // and the third ends halfway through a keep-alive marker that the fourth completes. Joined
        // and with the markers removed, the text is a heading, two blank lines, "A **bold** word"
        // and "Last line".
        serve({"[[QV_HEARTBEAT]]", "# Heading\n\n  \t \nA **bold", "** word\n[[QV_HEART", "BEAT]]Last line"});
        open();
        button(*view, "Run the deep analysis")->click();
        QCOMPARE(model->state().kind, Kind::running);
        QCOMPARE(view->runningLabel(), "Reading your report");
        QVERIFY(!visibleNamed(*view, "runningLedger").isEmpty());
        QVERIFY(button(*view, "Stop"));
        snapshot(*view, "deep-reading");

        // A keep-alive marker alone changes nothing on screen.
        gate->release(1);
        // The marker leaves no trace in the model to wait for, so the wait is on the gate's own
        // count of pieces handed out.
        QTRY_COMPARE_WITH_TIMEOUT(gate->sent, 1, stateTimeoutMs);
        QApplication::processEvents();
        QCOMPARE(view->runningLabel(), "Reading your report");

        gate->release(1);
        QTRY_VERIFY_WITH_TIMEOUT(!model->text().isEmpty(), stateTimeoutMs);
        settle(*view, 640);
        QCOMPARE(view->runningLabel(), "Writing");
        QVERIFY(visibleNamed(*view, "runningLedger").isEmpty());
        // The heading and the still open "A **bold" make two; the empty line and the one of blanks
        // and a tab between them do not count.
        QCOMPARE(view->prose()->paragraphCount(), 2);
        snapshot(*view, "deep-writing");

        // The paragraph already ended stays the same block; only the open one grows.
        const QTextBlock heading = view->prose()->document()->firstBlock();
        gate->release(2);
        finish();
        QCOMPARE(model->state().kind, Kind::done);
        // QTextBlock equality compares the document and the block's identity in it, not the text,
        // so this checks that the heading's block was kept and not merely rewritten with the same
        // words.
        QCOMPARE(view->prose()->document()->firstBlock(), heading);
        QCOMPARE(view->prose()->toPlainText(), "# Heading\nA bold word\nLast line");
        QCOMPARE(AnalysisProse::paragraphs(model->text()), (QStringList {"# Heading", "A **bold** word", "Last line"}));
        QVERIFY(button(*view, "Run it again"));
        QVERIFY(button(*view, "Copy"));
        snapshot(*view, "deep-done");

        button(*view, "Copy")->click();
        // Copy hands over the model's text, with its Markdown marks and blank lines, and not the
        // rendered paragraphs compared above.
        QCOMPARE(QGuiApplication::clipboard()->text(), model->text());
        QVERIFY(QGuiApplication::clipboard()->text().contains("**bold**"));
    }

    // An analysis of one word of 100,000 characters is laid out with a break every 1,000 (laying it
    // out whole held the window for over half a second), and copied as it came.
    void oneLongWordIsLaidOutInRuns()
    {
        const QByteArray word(DeepAnalysisModel::textLimit, 'x');
        // Cut in the middle of the word, so the breaks have to come out right for a run that grows
        // while it streams.
        serve({word.left(word.size() / 2), word.mid(word.size() / 2)});
        open();
        button(*view, "Run the deep analysis")->click();
        finish();
        QCOMPARE(model->state().kind, Kind::done);
        QCOMPARE(model->text(), QString::fromLatin1(word));
        const QString laidOut = view->prose()->document()->toPlainText();
        // Breaks stand between runs, hence one fewer than the runs: 100,000 characters in runs of
        // 1,000 make 100 runs and 99 breaks. Copy below must not contain them.
        QCOMPARE(laidOut.count(ReadingText::zeroWidthSpace), int(word.size() / ReadingText::longestUnbrokenRun) - 1);
        saveSnapshot(view->grab(QRect(0, 0, 640, 900)).toImage(), QStringLiteral("deep-one-long-word"));
        button(*view, "Copy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(word));
    }

    // A reply of a run that changes direction at every letter, or of thousands of one-letter lines,
    // streams into the tab and ends shown whole and in order: its paragraphs as a reader selects and
    // copies them, the text as received through Copy.
    void streamedContentIsShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        QTest::newRow("a run changing direction") << alternating(30'000) << "deep-bidi-run";
        QTest::newRow("line feeds") << QStringLiteral("a\n").repeated(5'000) << "deep-line-feeds";
    }

    void streamedContentIsShownWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, picture);
        const QByteArray bytes = text.toUtf8();
        QList<QByteArray> pieces;
        // Cuts by bytes, not characters, so a cut may fall inside a multi-byte UTF-8 character,
        // and the received text matches only if decoding carries over from piece to piece. The
        // line feed row has 10,000 bytes and fits in one piece.
        for (qsizetype at = 0; at < bytes.size(); at += 16 * 1024)
            pieces.append(bytes.mid(at, 16 * 1024));
        serve(pieces);
        open();
        button(*view, "Run the deep analysis")->click();
        finish();
        QCOMPARE(model->state().kind, Kind::done);
        QCOMPARE(model->text(), text);
        // The model can be done before the prose has laid out all its text, so this is waited for
        // separately before selecting and grabbing.
        QTRY_VERIFY_WITH_TIMEOUT(view->prose()->isLaidOut(), stateTimeoutMs);
        settle(*view, 640);
        view->prose()->selectAll();
        view->prose()->copy();
        // A selection yields the paragraphs joined by single line feeds. For the line feed row
        // that is 5,000 letters with 4,999 feeds between them, while Copy below returns all 5,000
        // feeds.
        QCOMPARE(QGuiApplication::clipboard()->text(), AnalysisProse::paragraphs(text).join(QLatin1Char('\n')));
        saveSnapshot(view->grab(QRect(0, 0, 640, 900)).toImage(), picture);
        button(*view, "Copy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Each line becomes a paragraph once white space is trimmed from both ends, and lines left
    // empty are dropped. Trimming also takes the carriage return of a "\r\n" ending.
    void paragraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("blank lines dropped") << "a\n\n \t \nb" << QStringList {"a", "b"};
        QTest::newRow("trimmed") << "  a \t\n\tb  " << QStringList {"a", "b"};
        QTest::newRow("carriage returns") << "a\r\nb\r\n" << QStringList {"a", "b"};
        QTest::newRow("only white space") << " \n\t\n" << QStringList {};
    }

    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(AnalysisProse::paragraphs(text), paragraphs);
        AnalysisProse prose;
        // The same paragraphs whether the text arrives whole or a character at a time.
        prose.setText(text);
        // An empty QTextDocument still has one block, so for the row of white space only, the
        // expected zero cannot be a plain block count.
        QCOMPARE(prose.paragraphCount(), paragraphs.size());
        AnalysisProse streamed;
        // setText() takes the whole text so far, not the added part. Each prefix may end in a
        // half-finished line or in white space that a later character turns into part of a
        // paragraph.
        for (qsizetype i = 1; i <= text.size(); ++i)
            streamed.setText(text.left(i));
        QCOMPARE(streamed.toPlainText(), prose.toPlainText());
        QCOMPARE(streamed.paragraphCount(), paragraphs.size());
    }

    void markdownLooks()
    {
        AnalysisProse prose;
        prose.setText("A **bold** and [link](https://x.org) and [bad](javascript:alert(1))\n## Marks");
        const QTextBlock first = prose.document()->firstBlock();
        QStringList bold;
        QStringList anchors;
        // A fragment is a stretch of text in one character format, so the bold word and the link
        // each come out as one entry. The javascript link keeps its label but must not be an
        // anchor.
        for (auto it = first.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontWeight() == QFont::Bold)
                bold.append(fragment.text());
            if (fragment.charFormat().isAnchor())
                anchors.append(fragment.charFormat().anchorHref());
        }
        QCOMPARE(bold, QStringList {"bold"});
        QCOMPARE(anchors, QStringList {"https://x.org"});
        QCOMPARE(first.next().text(), "## Marks");
    }

    void linksOpenOnlyOnTheWeb()
    {
        AnalysisProse prose;
        QList<QUrl> opened;
        // Takes the place of the real opener, so the test records addresses and launches nothing.
        prose.setUrlOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        Q_EMIT prose.anchorClicked(QUrl("https://x.org"));
        // Emitting the signal hands the address straight to the widget, past the parser that would
        // already have dropped such a link, so the widget's own check is what is tested.
        Q_EMIT prose.anchorClicked(QUrl("file:///etc/passwd"));
        Q_EMIT prose.anchorClicked(QUrl("javascript:alert(1)"));
        QCOMPARE(opened, QList<QUrl> {QUrl("https://x.org")});
        // An invalid QVariant means that nothing was loaded, so an image address in a reply cannot
        // make the document read a local file.
        QCOMPARE(prose.loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")), QVariant());
    }

    void stoppedWithOnlyWhiteSpace()
    {
        // The raw text is not empty, yet it holds no paragraph. Copy is therefore offered after
        // the stop while the prose stays hidden and a note takes its place.
        serve({" \n\t"});
        open();
        button(*view, "Run the deep analysis")->click();
        gate->release(1);
        QTRY_VERIFY_WITH_TIMEOUT(!model->text().isEmpty(), stateTimeoutMs);
        button(*view, "Stop")->click();
        settle(*view, 640);
        QCOMPARE(model->state().kind, Kind::stopped);
        QVERIFY(!visibleNamed(*view, "stoppedNote").isEmpty());
        QVERIFY(button(*view, "Run it again"));
        QVERIFY(button(*view, "Copy"));
        QVERIFY(!view->prose()->isVisibleTo(view.get()));
        snapshot(*view, "deep-stopped-blank");
    }

    void stoppedKeepsThePartialText()
    {
        serve({"First part\nsecond\n"});
        open();
        button(*view, "Run the deep analysis")->click();
        gate->release(1);
        QTRY_COMPARE_WITH_TIMEOUT(model->text(), "First part\nsecond\n", stateTimeoutMs);
        button(*view, "Stop")->click();
        settle(*view, 640);
        QCOMPARE(view->prose()->paragraphCount(), 2);
        button(*view, "Copy")->click();
        // The copied text keeps its last line feed, although the view shows just two paragraphs.
        QCOMPARE(QGuiApplication::clipboard()->text(), "First part\nsecond\n");
        snapshot(*view, "deep-stopped");
    }

    // The keyboard follows a run: Return on Run leaves it on Stop, and the run's end on the control of the
    // stage that comes (Run it again, or Try again after a failure), marked all the way.
    void theKeyboardFollowsTheRun_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("after");
        QTest::newRow("finished") << QStringLiteral("finished") << QStringLiteral("Run it again");
        QTest::newRow("stopped by Return on Stop") << QStringLiteral("stopped") << QStringLiteral("Run it again");
        QTest::newRow("failed") << QStringLiteral("failed") << QStringLiteral("Try again");
    }

    void theKeyboardFollowsTheRun()
    {
        QFETCH(QString, end);
        QFETCH(QString, after);
        if (end == QLatin1String("failed"))
            serve({"Some text first\n", "Error: the model went away"});
        else
            serve({"Some text first\n"});
        open();
        view->show();
        // Key presses and focus marks depend on an active window, so this test shows and activates
        // the view where most others leave it hidden.
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get(), stateTimeoutMs));
        QVERIFY(tabTo(view.get(), QStringLiteral("Run the deep analysis")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(model->state().kind, Kind::running);
        QCOMPARE(stopName(QApplication::focusWidget()), QStringLiteral("Stop"));
        QVERIFY(VitrelUI::FocusMark::shows(QApplication::focusWidget()));
        saveSnapshot(view->grab().toImage(), QStringLiteral("deep-running-focus"));

        if (end == QLatin1String("stopped")) {
            // The gate is not ended in this row, so the run can finish only through the Return
            // pressed on Stop.
            gate->release(1);
            QTRY_VERIFY_WITH_TIMEOUT(!model->text().isEmpty(), stateTimeoutMs);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(model->state().kind, Kind::stopped, stateTimeoutMs);
        } else {
            finish();
        }
        // Waits, because the focus may move to the new stage's button after the model has already
        // changed state.
        QTRY_COMPARE_WITH_TIMEOUT(stopName(QApplication::focusWidget()), after, stateTimeoutMs);
        QVERIFY(VitrelUI::FocusMark::shows(QApplication::focusWidget()));
    }

    void failedShowsOnlyTheSentence()
    {
        serve({"Some text first\n", "Error: the model went away"});
        open();
        button(*view, "Run the deep analysis")->click();
        finish();
        QCOMPARE(model->state().kind, Kind::failed);
        // The reply's "Error: " prefix turns the run into a failure and is cut from the sentence
        // shown. The text that arrived before it is hidden and cannot be copied.
        QCOMPARE(visibleNamed<VitrelUI::EmptyNote>(*view, "failedNote").value(0)->text(), "the model went away");
        QVERIFY(button(*view, "Try again"));
        QVERIFY(!view->prose()->isVisibleTo(view.get()));
        QVERIFY(!button(*view, "Copy"));
        QVERIFY(visibleNamed(*view, "idle").isEmpty());
        snapshot(*view, "deep-failed");

        // The new gate has released nothing, so the second run has to show the waiting stage
        // again, with nothing left over from the failed one.
        serve({"Fresh"});
        button(*view, "Try again")->click();
        QCOMPARE(model->state().kind, Kind::running);
        settle(*view, 640);
        QCOMPARE(view->runningLabel(), "Reading your report");
        QVERIFY(!visibleNamed(*view, "runningLedger").isEmpty());
    }
};

QV_TEST_CLASS(DeepAnalysisViewTest)
#include "DeepAnalysisViewTest.moc"
