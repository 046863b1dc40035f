#include "AppAppearance.h"
#include "FakeTime.h"
#include "Snapshot.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "TestRegistry.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/api/PreReport.h"
#include "core/api/QuorvelAPI.h"
#include "core/jobs/UploadPhase.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/ReadNotifier.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/analysis/ConversationPickerView.h"
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/PreReportCard.h"
#include "ui/analysis/RelationshipFormControls.h"
#include "ui/analysis/RelationshipSetupView.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/Plate.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SheetHost.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using Stage = AnalyzeModel::Stage;
using Kind = Stage::Kind;

// Lets the test tables carry these types as columns. The declarations have to stand at global
// scope and ahead of the first addColumn or QFETCH that names them.
Q_DECLARE_METATYPE(qv::AnalyzeModel::Stage)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const char* figures = R"({"messageCount":12345,"dateRange":{"days":412},
    "participants":{"OWNER":{"shareOfMessages":0.625,"medianReplyMinutes":4,"initiations":310,"questions":122},
                    "COUNTERPARTY":{"shareOfMessages":0.375,"medianReplyMinutes":150,"initiations":120}},
    "longestSilence":{"hours":40},"note":"Figures are early and will settle as the full read finishes."})";

PreReport preReport()
{
    return PreReport::fromJson(QJsonDocument::fromJson(figures).object());
}

// The dates are fixed, so the period shown in a picker row does not change from one day's run to
// the next.
ConversationThread offered(const QString& id, const QString& name, qint64 count)
{
    ConversationThread thread;
    thread.threadId = id;
    thread.counterpartName = name;
    thread.messageCount = count;
    thread.firstMessageAt = double(QDateTime(QDate(2023, 3, 14), QTime(12, 0)).toMSecsSinceEpoch());
    thread.lastMessageAt = double(QDateTime(QDate(2024, 6, 14), QTime(12, 0)).toMSecsSinceEpoch());
    return thread;
}

// Every text the widget shows, in layout order.
QStringList textsOf(const QWidget& widget)
{
    QStringList texts;
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        // Asks whether the child would be visible if the sheet were. isVisible() would be false
        // for every child here, since most tests never show the sheet. Texts the sheet holds but
        // hides, such as the redaction warning, are left out this way.
        if (!child->isVisibleTo(&widget))
            continue;
        if (const auto* line = qobject_cast<const VitrelUI::TextLine*>(child))
            texts.append(line->text());
        else if (const auto* block = qobject_cast<const VitrelUI::WrappedText*>(child))
            texts.append(block->text());
    }
    return texts;
}

QStringList titlesOf(const QList<QAbstractButton*>& buttons)
{
    QStringList titles;
    for (const QAbstractButton* button : buttons)
        titles << button->text();
    return titles;
}

// A desktop that keeps the read's notifications to itself.
class QuietDesktop : public ReadNotifier::Backend
{
public:
    // Reports an active application and a delivery that succeeded, so the notifier has a working
    // desktop to talk to while nothing appears on the real one.
    bool isApplicationActive() const override { return true; }
    void requestAttention() override { }
    bool deliver(const ReadNotifier::Notification&) override { return true; }
    void setBadgeCount(int) override { }
    void activateApplication() override { }
};

// Holds a sheet together with what it works on, and records what the sheet asks for. The model is
// declared before the sheet and so is destroyed after it, which matters because the sheet reads
// the model for as long as it lives. The callbacks capture this, so a Rig must stay where it was
// built.
struct Rig
{
    AnalyzeModel model;
    int runs = 0;
    // Callbacks in the order they came. Tests compare the whole list, so a wrong order or an extra
    // call fails as surely as an absent one.
    QStringList calls;
    std::unique_ptr<AnalyzeSheet> sheet;

    explicit Rig(
        bool supportsVeil = true, qint64 messageCount = 1520, const QString& title = QStringLiteral("Alex Rivera"))
    {
        make(supportsVeil, messageCount, title);
    }

    void make(bool supportsVeil, qint64 messageCount, const QString& title)
    {
        sheet = std::make_unique<AnalyzeSheet>(
            title, messageCount,
            [this]() -> QCoro::Task<void> {
                // Counts a start and finishes at once. Starting a run therefore leaves the model
                // idle, and a second start is counted as well.
                ++runs;
                co_return;
            },
            model, [this] { calls << QStringLiteral("showReads"); }, supportsVeil,
            [this] { calls << QStringLiteral("close"); },
            [this](const QString& jobId) { calls << QStringLiteral("finished:") + jobId; });
    }

    // The sheet handed to a sheet host over `window`, as the library presents it; cancelled when the host
    // closes it.
    QPointer<VitrelUI::SheetHost> presentIn(QWidget& window)
    {
        // Ownership leaves the Rig here. From now on rig.sheet is null, and action(), snap() or
        // any use of rig.sheet would dereference it; a test that still needs the sheet keeps the
        // raw pointer from before this call.
        AnalyzeSheet* shown = sheet.release();
        return VitrelUI::SheetHost::present(
            &window, shown, AnalyzeSheet::preferredSheetSize(), [shown] { shown->cancel(); });
    }

    // The sheet's reading of the model in a given stage; the stage's job id is the run's job.
    AnalyzeSheet::Shown at(const Stage& stage, std::optional<QString> jobId = std::nullopt)
    {
        // Fields not set here keep their defaults: no start time, no figures, no receipt, no
        // notices. A test fills in the ones it is about.
        AnalyzeSheet::Shown shown;
        shown.stage = stage;
        shown.isRunning = stage.kind == Kind::reading || stage.kind == Kind::preparing || stage.kind == Kind::uploading
            || stage.kind == Kind::analyzing;
        // A job id given by the caller wins over the one in the stage, and an empty id becomes no
        // id at all. finished("job-9") alone gives job-9, while uploading(0.3) alone gives none,
        // which is the difference between "Leave it running" and "Cancel" on the close button.
        shown.jobId = jobId ? jobId : (stage.jobId.isEmpty() ? std::nullopt : std::optional(stage.jobId));
        // Points at the model's own selection, so a role assigned later in a test reaches the
        // sheet without another showState.
        shown.selection = &model.selection();
        return shown;
    }

    // Searches the footer as it is now and gives nullptr when no button has that title. Look the
    // button up again after a change of stage, because the footer's buttons are replaced.
    QAbstractButton* action(const QString& title) const
    {
        for (QAbstractButton* button : sheet->actionButtons())
            if (button->text() == title)
                return button;
        return nullptr;
    }

    // Delivers the redraws already queued first, then lets the event loop handle what those
    // redraws brought about.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    void snap(const QString& name)
    {
        // A sheet that was never shown has not laid itself out yet; without this the picture would
        // show widgets at stale positions.
        sheet->layout()->activate();
        test::snapshot(*sheet, QStringLiteral("analyze-sheet-") + name);
    }
};

} // namespace

class AnalyzeSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Built here and not with the test object, so that it exists only between initTestCase and
        // cleanupTestCase.
        appearance_.emplace();
    }

    void cleanupTestCase() { appearance_.reset(); }

    void headerAndSetupBeforeARun()
    {
        Rig rig(true, 12345);
        QCOMPARE(rig.sheet->title(), QStringLiteral("Alex Rivera"));
        QCOMPARE(
            rig.sheet->subtitle(), QStringLiteral("12,345 messages, in order, scored for both people separately."));
        QCOMPARE(rig.model.displayTitle(), QStringLiteral("Alex Rivera"));
        // The setup is 740 high, the tallest of the stages apart from the questions that carry
        // notices; running and finished stages shrink from it.
        QCOMPARE(rig.sheet->height(), 740);
        QCOMPARE(AnalyzeSheet::preferredSheetSize(), QSize(600, 740));
        QVERIFY(rig.sheet->findChild<RelationshipSetupView*>());
        QVERIFY(rig.sheet->veilBox());
        QVERIFY(!rig.sheet->findChild<QProgressBar*>());
        QCOMPARE(rig.sheet->closeButton()->text(), QStringLiteral("Close"));
        QCOMPARE(titlesOf(rig.sheet->actionButtons()), QStringList {QStringLiteral("Analyze")});
        QVERIFY(rig.sheet->actionButtons().constFirst()->width() >= 190);
        rig.snap(QStringLiteral("idle"));
    }

    void anImportedFileOffersNoRedaction()
    {
        Rig rig(false, 0, QStringLiteral("WhatsApp Chat with Sam.zip"));
        // A count of zero means the messages were not counted, so the subtitle uses a sentence
        // without a number instead of claiming 0 messages.
        QCOMPARE(rig.sheet->subtitle(), AnalyzeSheet::uncountedSubtitle);
        QVERIFY(!rig.sheet->veilBox());
        QVERIFY(textsOf(*rig.sheet).contains(AnalyzeSheet::importedNote));
        rig.snap(QStringLiteral("idle-file"));
    }

    void aLongTitleStaysOnOneLine()
    {
        Rig rig(true, 3, QStringLiteral("Alexandra Montgomery-Castellanos and the whole extended family group"));
        // Found by position, as the second text line in the sheet. A new line placed ahead of it
        // would make this test measure the wrong one.
        auto* title = rig.sheet->findChildren<VitrelUI::TextLine*>().value(1);
        QVERIFY(title);
        rig.sheet->layout()->activate();
        // A title that wrapped to a second line would be taller than this, so the bound stands for
        // a single line.
        QVERIFY(title->height() < 50);
        rig.snap(QStringLiteral("long-title"));
    }

    void theRedactionBoxStartsFromTheModel_data()
    {
        QTest::addColumn<bool>("redacting");
        QTest::newRow("off") << false;
        QTest::newRow("everything") << true;
    }

    void theRedactionBoxStartsFromTheModel()
    {
        QFETCH(bool, redacting);
        AnalyzeModel model;
        model.setVeil(redacting ? VitrelVeil::Options::everything() : VitrelVeil::Options::off());
        // The callbacks are left empty because nothing is pressed. The model is declared first so
        // that it outlives the sheet.
        AnalyzeSheet sheet(
            QStringLiteral("Alex"), 10, []() -> QCoro::Task<void> { co_return; }, model, {}, true, {}, {});
        QCOMPARE(sheet.veilBox()->isChecked(), redacting);
        auto* warning = sheet.findChild<VitrelUI::WrappedText*>(QStringLiteral("veilWarning"));
        QVERIFY(warning);
        // The warning exists in both cases and is only hidden when redaction is off, which is why
        // the lookup above must succeed for both rows.
        QCOMPARE(warning->isVisibleTo(&sheet), redacting);
        // Showing the box writes nothing.
        QCOMPARE(model.veil(), redacting ? VitrelVeil::Options::everything() : VitrelVeil::Options::off());
    }

    void checkingTheBoxSetsTheModelsRedaction()
    {
        Rig rig;
        auto* warning = rig.sheet->findChild<VitrelUI::WrappedText*>(QStringLiteral("veilWarning"));
        rig.sheet->veilBox()->click();
        QCOMPARE(rig.model.veil(), VitrelVeil::Options::everything());
        QVERIFY(warning->isVisibleTo(rig.sheet.get()));
        // Gives a rebuild the chance to happen. If the form were made again, the lookup below
        // would find another widget, and the user would lose focus and scroll position.
        rig.settle();
        // Ticking the box does not rebuild the form under the user.
        QCOMPARE(rig.sheet->findChild<VitrelUI::WrappedText*>(QStringLiteral("veilWarning")), warning);
        auto* scroll = rig.sheet->findChild<QScrollArea*>(QStringLiteral("sheetScroll"));
        // The scroll bar has no range until the layout has run and the page has its full size, so
        // setting it to the maximum any earlier would leave it at 0.
        rig.sheet->layout()->activate();
        scroll->widget()->adjustSize();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        rig.snap(QStringLiteral("idle-veil"));
        test::snapshot(*scroll->widget(), QStringLiteral("analyze-sheet-setup-whole"));
        rig.sheet->veilBox()->click();
        QCOMPARE(rig.model.veil(), VitrelVeil::Options::off());
        QVERIFY(!warning->isVisibleTo(rig.sheet.get()));
    }

    void analyzeStartsTheRun()
    {
        Rig rig;
        rig.action(QStringLiteral("Analyze"))->click();
        QCOMPARE(rig.runs, 1);
        // Return sent to the sheet itself, with no button focused, does what the click on Analyze
        // did.
        QTest::keyClick(rig.sheet.get(), Qt::Key_Return);
        QCOMPARE(rig.runs, 2);
    }

    // Covers the stages in which work is going on. A percentage is cut and not rounded, so 0.426
    // reads 42%. Analyzing with 0 means that no number is known yet and gives a bar without an
    // end. The clock belongs to the analyzing stage alone.
    void progressOfEachRunningStage_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("indeterminate");
        QTest::addColumn<bool>("clock");
        QTest::newRow("reading") << Stage::reading() << QStringLiteral("Reading the conversation\u2026") << true
                                 << false;
        QTest::newRow("preparing") << Stage::preparing() << QStringLiteral("Preparing the export\u2026") << true
                                   << false;
        QTest::newRow("uploading 42.6%") << Stage::uploading(0.426) << QStringLiteral("Uploading\u2026 42%") << false
                                         << false;
        QTest::newRow("uploading all") << Stage::uploading(1) << QStringLiteral("Uploading\u2026 100%") << false
                                       << false;
        QTest::newRow("analyzing, no number")
            << Stage::analyzing(0) << QStringLiteral("Analyzing the whole thread\u2026") << true << true;
        QTest::newRow("analyzing with a message")
            << Stage::analyzing(0.4, QStringLiteral("Reading tone")) << QStringLiteral("Reading tone") << false << true;
    }

    void progressOfEachRunningStage()
    {
        QFETCH(Stage, stage);
        QFETCH(QString, status);
        QFETCH(bool, indeterminate);
        QFETCH(bool, clock);
        Rig rig;
        AnalyzeSheet::Shown shown = rig.at(stage);
        // Set for every row, so that a row without a clock proves the stage leaves it out, not
        // that there was no time to show.
        shown.startedAt = QDateTime::currentDateTimeUtc().addSecs(-61);
        rig.sheet->showState(shown);
        auto* text = rig.sheet->findChild<VitrelUI::WrappedText*>(QStringLiteral("progressText"));
        QVERIFY(text);
        QCOMPARE(text->text(), status);
        auto* bar = rig.sheet->findChild<QProgressBar*>();
        // A QProgressBar whose maximum is 0 draws its busy animation instead of a share, so the
        // range tells the two kinds apart.
        QCOMPARE(bar->maximum() == 0, indeterminate);
        QCOMPARE(rig.sheet->findChild<VitrelUI::TextLine*>(QStringLiteral("elapsedClock")) != nullptr, clock);
        QCOMPARE(rig.sheet->height(), 480);
        QVERIFY(!rig.sheet->findChild<RelationshipSetupView*>());
        QVERIFY(rig.sheet->actionButtons().isEmpty());
        // at() found no job for these stages, so leaving would end the work and the button says
        // Cancel.
        QCOMPARE(rig.sheet->closeButton()->text(), QStringLiteral("Cancel"));
        rig.snap(QStringLiteral("running-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    void aPercentageFromTheServerFillsItsShare()
    {
        Rig rig;
        rig.sheet->showState(rig.at(Stage::analyzing(40), QStringLiteral("job-1")));
        auto* bar = rig.sheet->findChild<QProgressBar*>();
        // Progress can arrive as a share or as a percentage. The other tests pass 0.4 or 0.55;
        // here 40 is taken as 40% and puts the bar at 400, so its units are thousandths.
        QCOMPARE(bar->value(), 400);
    }

    void analyzingWithAJobAndFigures()
    {
        Rig rig;
        // With no contact name to use, the figures must fall back to "Them" for the other person.
        rig.model.context().contactName.clear();
        AnalyzeSheet::Shown shown
            = rig.at(Stage::analyzing(0.55, QStringLiteral("Scoring both sides\u2026")), QStringLiteral("job-7"));
        shown.startedAt = QDateTime::currentDateTimeUtc().addSecs(-125);
        shown.preReport = preReport();
        // The receipt adds the kinds up, 12 + 3 = 15, and lists emails before names, although
        // names are given first here.
        shown.redactions = {{QStringLiteral("names"), 12}, {QStringLiteral("emails"), 3}};
        rig.sheet->showState(shown);
        QCOMPARE(rig.sheet->height(), 700);
        QVERIFY(rig.sheet->findChild<PreReportCard*>());
        const QStringList drawn = textsOf(*rig.sheet);
        QVERIFY(std::any_of(
            drawn.begin(), drawn.end(), [](const QString& text) { return text.startsWith(QLatin1String("Them")); }));
        QVERIFY(rig.sheet->findChild<QWidget*>(QStringLiteral("keepsRunning")));
        const QStringList texts = textsOf(*rig.sheet);
        QVERIFY(texts.contains(QStringLiteral("Vitrel Veil replaced 15 items before upload")));
        QVERIFY(texts.contains(QStringLiteral("3 emails  \u00B7  12 names")));
        // A job exists on the server, so leaving does not end the read, and the button says so.
        QCOMPARE(rig.sheet->closeButton()->text(), QStringLiteral("Leave it running"));
        rig.snap(QStringLiteral("analyzing-figures"));

        // Escape leaves the read running and opens the list of reads.
        QTest::keyClick(rig.sheet.get(), Qt::Key_Escape);
        // The sheet closes before the list of reads is opened, so that the list does not come up
        // underneath it.
        QCOMPARE(rig.calls, (QStringList {QStringLiteral("close"), QStringLiteral("showReads")}));
    }

    void aReceiptWithNothingReplacedShowsNoPlate()
    {
        Rig rig;
        AnalyzeSheet::Shown shown = rig.at(Stage::analyzing(0), QStringLiteral("job-7"));
        // A kind with a count of zero adds up to nothing replaced, so there is no receipt, the
        // same as with no kinds at all.
        shown.redactions = {{QStringLiteral("names"), 0}};
        rig.sheet->showState(shown);
        QVERIFY(!rig.sheet->findChild<QWidget*>(QStringLiteral("redactionReceipt")));
        // The stage is one that shows a clock, but no start time was given, so there is nothing to
        // count from.
        QVERIFY(!rig.sheet->findChild<QWidget*>(QStringLiteral("elapsedClock")));
    }

    void escapeBeforeAJobOnlyCloses()
    {
        Rig rig;
        rig.sheet->showState(rig.at(Stage::uploading(0.3)));
        QCOMPARE(rig.sheet->closeButton()->text(), QStringLiteral("Cancel"));
        QTest::keyClick(rig.sheet.get(), Qt::Key_Escape);
        // Compare with a running job: there is no read to look for in the list yet, so showReads
        // must not follow.
        QCOMPARE(rig.calls, QStringList {QStringLiteral("close")});
    }

    // The finished and detached stages carry the job id themselves. A failed stage carries none,
    // so the jobId column decides its buttons: with job-9 the read can still be found in Command
    // Center, without it only another try is offered.
    void theEndsOfARun_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<std::optional<QString>>("jobId");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("finished") << Stage::finished(QStringLiteral("job-9")) << std::optional<QString>()
                                  << AnalyzeSheet::readyText << QStringList {QStringLiteral("Open report")};
        QTest::newRow("detached") << Stage::detached(QStringLiteral("job-9")) << std::optional<QString>()
                                  << AnalyzeSheet::detachedText
                                  << QStringList {QStringLiteral("Show it in Command Center"),
                                         QStringLiteral("Check on it now")};
        QTest::newRow("failed with a job")
            << Stage::failed(QStringLiteral("The analysis failed. Please try again."))
            << std::optional(QStringLiteral("job-9")) << QStringLiteral("The analysis failed. Please try again.")
            << QStringList {QStringLiteral("Show it in Command Center"), QStringLiteral("Try again")};
        QTest::newRow("failed before a job")
            << Stage::failed(QStringLiteral("That file changed while it was being uploaded."))
            << std::optional<QString>() << QStringLiteral("That file changed while it was being uploaded.")
            << QStringList {QStringLiteral("Try again")};
    }

    void theEndsOfARun()
    {
        QFETCH(Stage, stage);
        QFETCH(std::optional<QString>, jobId);
        QFETCH(QString, notice);
        QFETCH(QStringList, actions);
        Rig rig;
        // When jobId is empty, at() falls back to the id in the stage, which is how the first two
        // rows still get their job.
        rig.sheet->showState(rig.at(stage, jobId));
        auto* text = rig.sheet->findChild<VitrelUI::WrappedText*>(QStringLiteral("noticeText"));
        QVERIFY(text);
        QCOMPARE(text->text(), notice);
        QCOMPARE(titlesOf(rig.sheet->actionButtons()), actions);
        QCOMPARE(rig.sheet->closeButton()->text(), QStringLiteral("Close"));
        QCOMPARE(rig.sheet->height(), 480);
        rig.snap(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    void finishedOpensTheReport()
    {
        Rig rig;
        rig.sheet->showState(rig.at(Stage::finished(QStringLiteral("job-9"))));
        QTest::keyClick(rig.sheet.get(), Qt::Key_Return);
        // The id travels with the callback, which is how the receiver knows which report to open.
        // Return alone does not close the sheet, since "close" is not in the list.
        QCOMPARE(rig.calls, QStringList {QStringLiteral("finished:job-9")});
        rig.action(QStringLiteral("Open report"))->click();
        // Pressing the button does the same again: nothing disables it after the first opening.
        QCOMPARE(rig.calls.size(), 2);
        // Escape, titled Close, closes and opens the list of reads.
        rig.calls.clear();
        QTest::keyClick(rig.sheet.get(), Qt::Key_Escape);
        QCOMPARE(rig.calls, (QStringList {QStringLiteral("close"), QStringLiteral("showReads")}));
    }

    // Return must do the stage's main action and nothing else. The last two rows expect silence: a
    // failed stage has no default, so a stray key does not start another upload, and the question
    // of who is who has a blocked Continue because no candidates were loaded.
    void returnPressesTheDefaultWhateverHadFocus_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("runs");
        QTest::newRow("finished, Return") << Stage::finished(QStringLiteral("job-9")) << int(Qt::Key_Return)
                                          << QStringList {QStringLiteral("finished:job-9")} << 0;
        QTest::newRow("finished, keypad Enter") << Stage::finished(QStringLiteral("job-9")) << int(Qt::Key_Enter)
                                                << QStringList {QStringLiteral("finished:job-9")} << 0;
        QTest::newRow("idle starts the run") << Stage::idle() << int(Qt::Key_Return) << QStringList() << 1;
        QTest::newRow("failed has no default")
            << Stage::failed(QStringLiteral("No.")) << int(Qt::Key_Return) << QStringList() << 0;
        QTest::newRow("who is who not yet chosen")
            << Stage::needsParticipants(QStringLiteral("job-9")) << int(Qt::Key_Return) << QStringList() << 0;
    }
    void returnPressesTheDefaultWhateverHadFocus()
    {
        QFETCH(Stage, stage);
        QFETCH(int, key);
        QFETCH(QStringList, calls);
        QFETCH(int, runs);
        QWidget window;
        window.resize(1100, 720);
        window.show();
        Rig rig;
        // Taken before presentIn, which empties rig.sheet.
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        // The user had the footer's button in hand; the next stage replaces it.
        sheet->closeButton()->setFocus();
        // Passing through the reading stage replaces the footer, so the button that had focus is
        // gone by the time the stage under test arrives.
        sheet->showState(rig.at(Stage::reading()));
        sheet->showState(rig.at(stage));
        // Focus may rest nowhere after the replacement. The key then goes to the host, where a
        // real key press in the window would end up.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : host.data();
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(rig.calls, calls);
        QCOMPARE(rig.runs, runs);
        // Ends the sheet while the model it draws from still exists. The Rig gave the sheet away
        // in presentIn and so cannot destroy it first when it goes out of scope.
        delete host.data();
    }

    // The keyboard on the footer when a stage comes lands where Return does the stage's action, marked
    // as it was, so that Return on the marked button and Return anywhere in the sheet agree; a stage
    // without one keeps it on the close button.
    void aStageWithAnActionTakesTheKeyboardToIt_data()
    {
        // Each row walks to the button named in held during the first stage, switches to the
        // second and names the button the keyboard must land on. The last columns give what Return
        // there does, which shows that the marked button and the key agree.
        QTest::addColumn<Stage>("from");
        QTest::addColumn<QString>("held");
        QTest::addColumn<Stage>("to");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("runs");
        QTest::newRow("finished opens the report")
            << Stage::analyzing(0.5) << QStringLiteral("Leave it running") << Stage::finished(QStringLiteral("job-9"))
            << QStringLiteral("Open report") << QStringList {QStringLiteral("finished:job-9")} << 0;
        QTest::newRow("the setup comes back with Analyze")
            << Stage::failed(QStringLiteral("No.")) << QStringLiteral("Close") << Stage::idle()
            << QStringLiteral("Analyze") << QStringList() << 1;
        QTest::newRow("failed has no action")
            << Stage::analyzing(0.5) << QStringLiteral("Leave it running") << Stage::failed(QStringLiteral("No."))
            << QStringLiteral("Close") << QStringList {QStringLiteral("close"), QStringLiteral("showReads")} << 0;
    }
    void aStageWithAnActionTakesTheKeyboardToIt()
    {
        QFETCH(Stage, from);
        QFETCH(QString, held);
        QFETCH(Stage, to);
        QFETCH(QString, landing);
        QFETCH(QStringList, calls);
        QFETCH(int, runs);
        QWidget window;
        window.resize(1100, 720);
        window.show();
        Rig rig;
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        // Both stages belong to the same job. That is why the close button reads "Leave it
        // running" at first, and why Close on the failed stage also opens the list of reads.
        const std::optional<QString> job = QStringLiteral("job-9");
        sheet->showState(rig.at(from, job));
        // Walks there with Tab instead of calling setFocus, so the focus arrives from the keyboard
        // and is marked, which is the state that has to be carried over to the new button.
        QVERIFY(test::tabTo(host, held));
        sheet->showState(rig.at(to, job));
        QWidget* focus = QApplication::focusWidget();
        QCOMPARE(test::stopName(focus), landing);
        QVERIFY(VitrelUI::FocusMark::shows(focus));
        test::saveSnapshot(host->grab().toImage(),
            QStringLiteral("analyze-landing-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QTest::keyClick(focus, Qt::Key_Return);
        // Waits, because the run is started as a task; the rows that expect 0 pass on the first
        // look.
        QTRY_COMPARE(rig.runs, runs);
        QCOMPARE(rig.calls, calls);
        delete host.data();
    }

    // The who-is-who question comes with the keyboard on the footer: with the answer ready (the
    // automatic choice) it lands on Continue, marked, where Return goes on with the read; with nobody
    // named yet, on the close button made in the place of the one it was on.
    void whoIsWhoTakesTheKeyboardToContinueWhenReady_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("landing");
        QTest::newRow("answer ready") << true << QStringLiteral("Continue the read");
        QTest::newRow("nobody named") << false << QStringLiteral("Close");
    }
    void whoIsWhoTakesTheKeyboardToContinueWhenReady()
    {
        QFETCH(bool, ready);
        QFETCH(QString, landing);
        QWidget window;
        window.resize(1100, 720);
        window.show();
        Rig rig;
        rig.model.selection().load({ParticipantCandidate {QStringLiteral("Alex"), 870, {}},
                                       ParticipantCandidate {QStringLiteral("Sam"), 900, {}}},
            RelationshipContext());
        // Loading Alex and Sam settles nothing, since neither name is taken as the user's own.
        // Assigning both roles makes the selection valid before the question is shown, as an
        // automatic choice would.
        if (ready) {
            rig.model.selection().assign(QStringLiteral("Sam"), ParticipantSelection::Role::me);
            rig.model.selection().assign(QStringLiteral("Alex"), ParticipantSelection::Role::them);
        }
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        const std::optional<QString> job = QStringLiteral("job-9");
        // A running job first, so the keyboard has a footer button to stand on when the question
        // comes.
        sheet->showState(rig.at(Stage::analyzing(0.5), job));
        QVERIFY(test::tabTo(host, QStringLiteral("Leave it running")));
        sheet->showState(rig.at(Stage::needsParticipants(QStringLiteral("job-9")), job));
        QWidget* focus = QApplication::focusWidget();
        QCOMPARE(test::stopName(focus), landing);
        QVERIFY(VitrelUI::FocusMark::shows(focus));
        delete host.data();
    }

    // A role leaves Return to the sheet; with no answer ready yet, Return makes the choice the keyboard
    // is on, as Space does.
    void returnOnARoleChoosesItUntilTheAnswerIsReady()
    {
        QWidget window;
        window.resize(1100, 720);
        window.show();
        Rig rig;
        rig.model.selection().load({ParticipantCandidate {QStringLiteral("Alex"), 870, {}},
                                       ParticipantCandidate {QStringLiteral("Sam"), 900, {}}},
            RelationshipContext());
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        sheet->showState(rig.at(Stage::needsParticipants(QStringLiteral("job-9"))));
        rig.settle();
        // Each row has a button of this name; the walk stops at the first, and the test does not
        // depend on whose row it is.
        QVERIFY(test::tabTo(host, QStringLiteral("You")));
        QVERIFY(VitrelUI::FocusMark::shows(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        rig.settle();
        QVERIFY(rig.model.selection().meName().has_value());
        // One side is named and the other still open, so the Return above made a choice and cannot
        // have gone on with the read.
        QVERIFY(!rig.model.selection().isValid());
        delete host.data();
    }

    // The setup by the keyboard alone: Tab reaches every card, chip and intent, the goal field, the
    // choice and the footer's buttons in reading order, each marked, and comes back round; Return on
    // the marked Analyze starts the run as a click does.
    void theSetupIsReachedByTheKeyboard()
    {
        QWidget window;
        window.resize(1100, 900);
        window.show();
        Rig rig;
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        // One full round of Tab from the host, recording the widgets reached, their names and
        // those that showed no mark. The three checks below read this record, and each prints the
        // names on failure so that the gap can be found.
        const test::TabWalk walk = test::walkTabs(host);
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        QVERIFY2(test::neverReached(sheet, walk).isEmpty(), qPrintable(test::neverReached(sheet, walk).join(u',')));
        // The null pointer passed in only carries the type to count and is never read. The
        // remaining check is qobject_cast, so subclasses count as well.
        const auto count = [&walk](auto* kind) {
            using Kind = std::remove_pointer_t<decltype(kind)>;
            return std::count_if(walk.reached.cbegin(), walk.reached.cend(),
                [](const QWidget* stop) { return qobject_cast<const Kind*>(stop) != nullptr; });
        };
        // Lower bounds, not exact numbers, since the form can offer more choices without breaking
        // the walk.
        QVERIFY(count(static_cast<TrackPlate*>(nullptr)) >= 3);
        QVERIFY(count(static_cast<FormChip*>(nullptr)) >= 2);
        QVERIFY(count(static_cast<IntentRow*>(nullptr)) >= 2);
        // The choices are made again as they change, and read before the goal field below them.
        qsizetype at = std::find_if(walk.reached.cbegin(), walk.reached.cend(), [](const QWidget* stop) {
            return qobject_cast<const TrackPlate*>(stop) != nullptr;
        }) - walk.reached.cbegin();
        for (const QString& stop : {QStringLiteral("What you want to understand, optional"), AnalyzeSheet::veilTitle,
                 QStringLiteral("Close"), QStringLiteral("Analyze")}) {
            // The search starts after the last match, so each name must come later than the one
            // before. With the first plate at index 0, the goal field is sought from 1 on; if it
            // is absent or stands earlier, indexOf gives -1 and the check fails.
            const qsizetype next = walk.stops.indexOf(stop, at + 1);
            QVERIFY2(next > at, qPrintable(stop + QStringLiteral(" in ") + walk.stops.join(u',')));
            at = next;
        }
        QVERIFY(test::tabTo(host, QStringLiteral("Analyze")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(rig.runs, 1);
        delete host.data();
    }

    // Shift+Tab from the footer into the page the sheet scrolls brings the choice it lands on into view.
    void shiftTabFromTheFooterShowsTheChoice()
    {
        QWidget window;
        // At 560 the window is lower than the 740 the setup wants, so the page has to scroll and
        // the choice near its end can start out of sight.
        window.resize(1100, 560);
        window.show();
        Rig rig;
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowActive(host, qv::test::stateTimeoutMs));
        QVERIFY(test::tabTo(host, QStringLiteral("Close")));
        QWidget* box = nullptr;
        // Forty presses are more than the steps back from Close to the choice; the limit ends the
        // loop if focus goes round without meeting it.
        for (int press = 0; press < 40 && !box; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            // Lets the page scroll to the newly focused widget before the next press and before
            // the check on what is in view.
            QCoreApplication::processEvents();
            if (test::stopName(QApplication::focusWidget()) == AnalyzeSheet::veilTitle)
                box = QApplication::focusWidget();
        }
        QVERIFY(box);
        QVERIFY2(test::inView(box, host), "the choice Shift+Tab landed on is out of view");
        test::saveSnapshot(box->parentWidget()->grab().toImage(), QStringLiteral("analyze-veil-focused"));
        delete host.data();
    }

    void showItInCommandCenterClosesThenShowsReads()
    {
        Rig rig;
        rig.sheet->showState(rig.at(Stage::detached(QStringLiteral("job-9"))));
        // The job id is kept off the button's face but given to screen readers as its description.
        QCOMPARE(rig.action(QStringLiteral("Check on it now"))->accessibleDescription(), QStringLiteral("Job job-9"));
        rig.action(QStringLiteral("Show it in Command Center"))->click();
        QCOMPARE(rig.calls, (QStringList {QStringLiteral("close"), QStringLiteral("showReads")}));
    }

    void tryAgainReturnsToTheSetup()
    {
        Rig rig;
        rig.sheet->showState(
            rig.at(Stage::failed(QStringLiteral("No readable messages found with that correspondent."))));
        rig.action(QStringLiteral("Try again"))->click();
        // Try again resets the model, and the sheet redraws from it when the posted events run.
        rig.settle();
        QCOMPARE(rig.sheet->shown().stage.kind, Kind::idle);
        QVERIFY(rig.sheet->findChild<RelationshipSetupView*>());
        QCOMPARE(rig.sheet->targetHeight(), 740);
        // Going back to the setup neither closes the sheet nor opens the list of reads.
        QVERIFY(rig.calls.isEmpty());
    }

    // The heights add up: 580 for the plain question, 50 more for the banner when asked again, 190
    // for the timestamp notice and 150 for the extraction notice, so everything together is 580 +
    // 50 + 190 + 150 = 970. When both notices are present, the button names the number of usable
    // messages instead of mentioning timestamps.
    void whoIsWho_data()
    {
        QTest::addColumn<bool>("reasking");
        QTest::addColumn<bool>("timestamps");
        QTest::addColumn<bool>("extraction");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("confirmWidth");
        QTest::addColumn<QString>("confirmTitle");
        QTest::newRow("plain") << false << false << false << 580 << 190 << QStringLiteral("Continue the read");
        QTest::newRow("asked again") << true << false << false << 630 << 190 << QStringLiteral("Continue the read");
        QTest::newRow("no timestamps") << false << true << false << 770 << 250
                                       << QStringLiteral("Continue without timestamps");
        QTest::newRow("everything") << true << true << true << 970 << 250
                                    << QStringLiteral("Continue with 1,770 messages");
    }

    void whoIsWho()
    {
        QFETCH(bool, reasking);
        QFETCH(bool, timestamps);
        QFETCH(bool, extraction);
        QFETCH(int, height);
        QFETCH(int, confirmWidth);
        QFETCH(QString, confirmTitle);
        Rig rig;
        rig.model.selection().load({ParticipantCandidate {QStringLiteral("Alex"), 870, {}},
                                       ParticipantCandidate {QStringLiteral("Sam"), 900, {}}},
            RelationshipContext());
        AnalyzeSheet::Shown shown = rig.at(Stage::needsParticipants(QStringLiteral("job-3")));
        shown.isReasking = reasking;
        if (timestamps) {
            TimestampNotice notice;
            notice.missing = 1770;
            // All messages lack a time: 870 and 900 from the two candidates make the 1770 used in
            // both notices.
            notice.total = 1770;
            notice.unavailable = QStringList {QStringLiteral("reply_times")};
            shown.timestampNotice = notice;
        }
        if (extraction) {
            ExtractionNotice notice;
            notice.usableMessages = 1770;
            notice.message = QStringLiteral("We read 1,770 of about 4,000 lines.");
            shown.extractionNotice = notice;
        }
        rig.sheet->showState(shown);
        QCOMPARE(rig.sheet->height(), height);
        QVERIFY(rig.sheet->findChild<ParticipantPicker*>());
        QCOMPARE(rig.sheet->findChild<QWidget*>(QStringLiteral("reaskBanner")) != nullptr, reasking);
        QCOMPARE(rig.sheet->findChild<TimestampNoticeCard*>() != nullptr, timestamps);
        QCOMPARE(rig.sheet->findChild<ExtractionNoticeCard*>() != nullptr, extraction);
        QVERIFY(!rig.sheet->findChild<QProgressBar*>());
        auto* confirm = qobject_cast<VitrelUI::PrimaryButton*>(rig.sheet->actionButtons().value(0));
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), confirmTitle);
        // The designed width is a minimum. A title that needs more room, such as one with a
        // message count in it, widens the button instead of being cut.
        QCOMPARE(confirm->width(), std::max(confirmWidth, confirm->sizeHint().width()));
        // Blocked until both sides are named.
        QCOMPARE(confirm->isActionEnabled(), rig.model.selection().isValid());
        rig.model.selection().assign(QStringLiteral("Sam"), ParticipantSelection::Role::me);
        rig.model.selection().assign(QStringLiteral("Alex"), ParticipantSelection::Role::them);
        // The button held since before the assignments must unblock by itself: there is no
        // showState and no settle in between, so it follows the selection directly.
        QVERIFY(confirm->isActionEnabled());
        QCOMPARE(confirm->faceOpacity(), 1.0);
        rig.settle();
        rig.snap(QStringLiteral("who-is-who-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    void whoIsWhoIsBlockedWithoutAPair()
    {
        Rig rig;
        rig.sheet->showState(rig.at(Stage::needsParticipants(QStringLiteral("job-3"))));
        auto* confirm = qobject_cast<VitrelUI::PrimaryButton*>(rig.sheet->actionButtons().value(0));
        QVERIFY(!confirm->isActionEnabled());
        // With no candidates at all the button stays in place but faded; once a valid pair exists
        // the opacity is 1.0.
        QCOMPARE(confirm->faceOpacity(), 0.45);
        QCOMPARE(rig.sheet->closeButton()->text(), QStringLiteral("Close"));
    }

    void whichConversation()
    {
        Rig rig;
        ConversationChoice choice(QStringLiteral("job-4"),
            {offered(QStringLiteral("a"), QStringLiteral("Alex"), 1200),
                offered(QStringLiteral("b"), QStringLiteral("Kit"), 300)});
        // Clears the conversation chosen in advance, so that the button starts blocked and the
        // next step can show it opening.
        choice.setSelectedId(std::nullopt);
        AnalyzeSheet::Shown shown = rig.at(Stage::needsConversation(QStringLiteral("job-4")));
        shown.conversation = &choice;
        rig.sheet->showState(shown);
        QCOMPARE(rig.sheet->height(), 600);
        QVERIFY(rig.sheet->findChild<ConversationPickerView*>());
        auto* confirm = qobject_cast<VitrelUI::PrimaryButton*>(rig.sheet->actionButtons().value(0));
        QCOMPARE(confirm->title(), QStringLiteral("Read this conversation"));
        QVERIFY(!confirm->isActionEnabled());
        choice.setSelectedId(QStringLiteral("a"));
        // Picking a thread unblocks the button without redrawing the sheet.
        QVERIFY(confirm->isActionEnabled());
        rig.snap(QStringLiteral("which-conversation"));
    }

    // The stage can arrive before the list of conversations does, so shown.conversation is null
    // here. The sheet keeps the height of 600 it will need for the picker, and shows the progress
    // area with the receipt but without a bar.
    void whichConversationWithoutAChoiceShowsTheProgressArea()
    {
        Rig rig;
        AnalyzeSheet::Shown shown = rig.at(Stage::needsConversation(QStringLiteral("job-4")));
        shown.redactions = {{QStringLiteral("names"), 4}};
        rig.sheet->showState(shown);
        QCOMPARE(rig.sheet->height(), 600);
        QVERIFY(!rig.sheet->findChild<ConversationPickerView*>());
        QVERIFY(rig.sheet->findChild<QWidget*>(QStringLiteral("progressSection")));
        QVERIFY(rig.sheet->findChild<QWidget*>(QStringLiteral("redactionReceipt")));
        QVERIFY(!rig.sheet->findChild<QProgressBar*>());
        rig.snap(QStringLiteral("which-conversation-pending"));
    }

    // Hours appear only from 3600 seconds on, and then minutes take two digits: 3725 is 3600 + 2 *
    // 60 + 5 and reads "1:02:05". A start in the future, as a clock set back can produce, reads as
    // zero and not as a negative time.
    void elapsedClock_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59 << QStringLiteral("0:59");
        QTest::newRow("61 s") << 61 << QStringLiteral("1:01");
        QTest::newRow("3599 s") << 3599 << QStringLiteral("59:59");
        QTest::newRow("3600 s") << 3600 << QStringLiteral("1:00:00");
        QTest::newRow("3725 s") << 3725 << QStringLiteral("1:02:05");
        QTest::newRow("just under a second") << 0 << QStringLiteral("0:00");
        QTest::newRow("in the future") << -30 << QStringLiteral("0:00");
    }

    void elapsedClock()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const QDateTime start(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
        // Adds 999 ms to the rows that are not negative, so each of them is almost a second
        // further on. 59.999 seconds must still read "0:59": the clock cuts down and does not
        // round.
        const QDateTime now = start.addSecs(seconds).addMSecs(seconds >= 0 ? 999 : 0);
        QCOMPARE(AnalyzeSheet::elapsed(start, now), text);
    }

    void uploadPercentCutsDown_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("Uploading\u2026 0%");
        // In binary, 0.29 * 100 comes out just below 29, so cutting the bare product would show
        // 28%.
        QTest::newRow("0.29") << 0.29 << QStringLiteral("Uploading\u2026 29%");
        // Cut and not rounded, so 100% is not shown while part of the file is still to be sent.
        QTest::newRow("0.999") << 0.999 << QStringLiteral("Uploading\u2026 99%");
    }

    void uploadPercentCutsDown()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(AnalyzeSheet::uploadingText(fraction), text);
    }

    void followsTheModelsStage()
    {
        // The sheet redraws from the model itself once its state changes.
        Rig rig;
        rig.sheet->showState(rig.at(Stage::finished(QStringLiteral("job-1"))));
        // The model was idle all along and only the sheet was told otherwise. The reset makes the
        // model announce a change, and the sheet must then take the model's stage over the one it
        // was handed.
        rig.model.reset();
        rig.settle();
        QCOMPARE(rig.sheet->shown().stage.kind, Kind::idle);
        QCOMPARE(titlesOf(rig.sheet->actionButtons()), QStringList {QStringLiteral("Analyze")});
    }

    void followsTheRealModel()
    {
        using namespace std::chrono_literals;
        test::StandInService service;
        // Answers for the requests this run makes: the token, the usage events and the early
        // figures. The figures' reply wraps the same JSON the other tests parse directly.
        service.on("GET", "/csrf-token", test::StandInReply::json(200, R"({"csrfToken":"t1"})"));
        service.on("POST", "/analytics/cinematic", test::StandInReply::json(200, "{}"));
        service.on("GET", "/quorvel/job/job-1/pre-report",
            test::StandInReply::json(200, QByteArray(R"({"preReport":)") + figures + "}"));
        // The service, client, clock and sleeper are declared outside the inner block because the
        // model uses them, and requests can still be under way after the model is gone.
        QuorvelAPI api(service.baseUrl());
        test::ManualClock clock;
        test::FakeSleeper sleeper(&clock);
        AppAnalytics::setClientForTesting(&api);
        ReadNotifier::shared().setBackend(std::make_shared<QuietDesktop>());
        QStringList calls;
        {
            // Model and sheet live in the inner block, so both are destroyed before the wait at
            // the end; the model comes first because the sheet reads it.
            AnalyzeModel model(api, clock, sleeper);
            AnalyzeSheet sheet(
                QStringLiteral("Sam.txt"), 0, []() -> QCoro::Task<void> { co_return; }, model,
                [&calls] { calls << QStringLiteral("showReads"); }, false,
                [&calls] { calls << QStringLiteral("close"); },
                [&calls](const QString& jobId) { calls << QStringLiteral("finished:") + jobId; });
            const auto settle = [] {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            };
            const auto status = [&sheet] {
                auto* text = sheet.findChild<VitrelUI::WrappedText*>(QStringLiteral("progressText"));
                // An empty string stands for a stage without progress text, so a wrong stage fails
                // the comparison instead of crashing.
                return text ? text->text() : QString();
            };

            model.apply(UploadPhase::makePreparing());
            settle();
            QCOMPARE(status(), QStringLiteral("Preparing the export\u2026"));
            QCOMPARE(sheet.closeButton()->text(), QStringLiteral("Cancel"));

            // The job exists before the upload starts, and from here on the button offers to leave
            // the read running. 426 of 1000 bytes are 42.6%, cut to 42%.
            model.apply(UploadPhase::makeJobCreated(QStringLiteral("job-1")));
            model.apply(UploadPhase::makeUploading(426, 1000));
            settle();
            QCOMPARE(status(), QStringLiteral("Uploading\u2026 42%"));
            QCOMPARE(sheet.closeButton()->text(), QStringLiteral("Leave it running"));

            model.apply(UploadPhase::makeAnalyzing(30, QStringLiteral("Reading tone"), 40, 120));
            QTRY_VERIFY_WITH_TIMEOUT(model.preReport().has_value(), test::stateTimeoutMs);
            settle();
            QCOMPARE(status(), QStringLiteral("Reading tone"));
            QVERIFY(sheet.findChild<PreReportCard*>());
            QCOMPARE(sheet.targetHeight(), 700);

            model.apply(UploadPhase::makeAwaitingParticipants(QStringLiteral("job-1"),
                {ParticipantCandidate {QStringLiteral("Sam"), 900, {}},
                    ParticipantCandidate {QStringLiteral("Alex"), 870, {}}},
                std::nullopt, std::nullopt, std::nullopt));
            // From here the stage is a question, so the sheet drops the figures and shrinks to the
            // 580 of the plain form.
            settle();
            QCOMPARE(model.stage().kind, Kind::needsParticipants);
            QVERIFY(sheet.findChild<ParticipantPicker*>());
            QCOMPARE(sheet.targetHeight(), 580);

            model.apply(UploadPhase::makeCompleted(QStringLiteral("job-1")));
            settle();
            QCOMPARE(sheet.shown().stage.kind, Kind::finished);
            QTest::keyClick(&sheet, Qt::Key_Return);
            QCOMPARE(calls, QStringList {QStringLiteral("finished:job-1")});
        }
        // Requests still under way (usage events, the last look at the figures) end before the client.
        QVERIFY(QTest::qWaitFor(
            [&] { return api.findChildren<QNetworkReply*>().isEmpty() && AppAnalytics::eventsInFlight() == 0; },
            120000));
        // The client and the backend are shared by the whole process. Both are put back to null
        // before api is destroyed, so a later test does not reach a client that no longer exists.
        AppAnalytics::setClientForTesting(nullptr);
        ReadNotifier::shared().setBackend(nullptr);
    }

    void aSheetKeepsWithinItsWindowAndScrollsTheRest_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<int>("designed");
        QTest::newRow("setup") << Stage::idle() << 740;
        QTest::newRow("who is who with every notice") << Stage::needsParticipants(QStringLiteral("job-9")) << 970;
    }
    void aSheetKeepsWithinItsWindowAndScrollsTheRest()
    {
        QFETCH(Stage, stage);
        QFETCH(int, designed);
        QWidget window;
        // Lower than both designed heights, 740 and 970, so each row has to shrink and scroll.
        window.resize(960, 500);
        window.show();
        Rig rig;
        AnalyzeSheet::Shown shown = rig.at(stage);
        if (stage.kind == Kind::needsParticipants) {
            rig.model.selection().load({ParticipantCandidate {QStringLiteral("Sam"), 900, {}},
                                           ParticipantCandidate {QStringLiteral("Alex"), 870, {}}},
                RelationshipContext());
            // The banner and both notices are needed to reach 970, the tallest form the sheet
            // takes in these tests.
            shown.isReasking = true;
            shown.timestampNotice = TimestampNotice::fromJson(
                QJsonDocument::fromJson(R"({"code":"missing_timestamps","missing":90,"total":100})").object());
            shown.extractionNotice = ExtractionNotice::fromJson(QJsonDocument::fromJson(
                R"({"code":"low_yield","title":"Fewer messages than expected","usableMessages":80})")
                                                                    .object());
        }
        rig.sheet->showState(shown);
        // Before it is presented the sheet asks for its full height. The limit comes from the
        // window and not from the sheet, which is why the wish is checked apart from the result
        // below.
        QCOMPARE(rig.sheet->targetHeight(), designed);
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowExposed(host, qv::test::stateTimeoutMs));
        const int room = VitrelUI::SheetHost::availableHeightOver(&window);
        QVERIFY(room <= 500);
        // Waits, since the host may resize the sheet only after it is exposed.
        QTRY_COMPARE(sheet->height(), room);
        QCOMPARE(host->height(), room);
        auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("sheetScroll"));
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The footer stays on the sheet, below the scrolling middle.
        QVERIFY(sheet->closeButton()->geometry().bottom() < sheet->height());
        test::snapshot(*host, QStringLiteral("analyze-sheet-short-window-") + QString::number(designed));
        // A taller window gives the sheet its designed height again, or what the screen allows.
        window.resize(960, 1400);
        // The sheet must remember its designed height while squeezed, or it could not grow back
        // when the window does.
        QTRY_COMPARE(sheet->height(), std::min(designed, VitrelUI::SheetHost::availableHeightOver(&window)));
        delete host.data();
    }

    void theScrollBarRunsBesideTheCards_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::newRow("setup") << Stage::idle();
        QTest::newRow("who is who") << Stage::needsParticipants(QStringLiteral("job-9"));
    }

    void theScrollBarRunsBesideTheCards()
    {
        QFETCH(Stage, stage);
        QWidget window;
        window.resize(960, 500);
        window.show();
        Rig rig;
        AnalyzeSheet::Shown shown = rig.at(stage);
        if (stage.kind == Kind::needsParticipants) {
            rig.model.selection().load({ParticipantCandidate {QStringLiteral("Sam"), 900, {QStringLiteral("hi")}},
                                           ParticipantCandidate {QStringLiteral("Alex"), 870, {}}},
                RelationshipContext());
            shown.isReasking = true;
            shown.timestampNotice = TimestampNotice::fromJson(
                QJsonDocument::fromJson(R"({"code":"missing_timestamps","missing":90,"total":100})").object());
        }
        rig.sheet->showState(shown);
        AnalyzeSheet* sheet = rig.sheet.get();
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        QVERIFY(QTest::qWaitForWindowExposed(host, qv::test::stateTimeoutMs));
        auto* bar = sheet->findChild<VitrelUI::OverlayScrollBar*>();
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());

        // Maps the point at the widget's full width, so the result is one past its last pixel, in
        // the sheet's coordinates. Widgets with different parents can then be compared.
        const auto rightOf = [sheet](const QWidget* w) { return w->mapTo(sheet, QPoint(w->width(), 0)).x(); };
        // The footer's right edge is the sheet's content edge.
        const int edge = rightOf(sheet->actionButtons().constLast());
        // The margin at the right is 28: in a sheet 600 wide the content ends at 572.
        QCOMPARE(edge, sheet->width() - 28);
        // Three kinds of card are gathered because the two stages use different ones; the check
        // below makes sure the list is not empty, or the loop would pass without looking at
        // anything.
        QList<QWidget*> cards;
        for (TrackPlate* plate : sheet->findChildren<TrackPlate*>())
            cards << plate;
        for (IntentRow* row : sheet->findChildren<IntentRow*>())
            cards << row;
        for (VitrelUI::Plate* plate : sheet->findChildren<VitrelUI::Plate*>())
            cards << plate;
        QVERIFY(!cards.isEmpty());
        // Measures the thumb and not the bar's widget, since what the user sees must keep clear of
        // the cards, while the widget around it may be wider.
        const int barLeft = bar->mapTo(sheet, bar->thumbRect().topLeft().toPoint()).x();
        int rightmost = 0;
        for (const QWidget* card : std::as_const(cards)) {
            // Hidden cards may not have been laid out, so their positions mean nothing here.
            if (!card->isVisible())
                continue;
            rightmost = std::max(rightmost, rightOf(card));
            // Every card runs to the content edge, as wide as the footer, and the bar lies clear of it.
            QVERIFY2(rightOf(card) <= edge, card->metaObject()->className());
            // At least four pixels apart: with cards ending at 572, the thumb may start at 576 or
            // further right.
            QVERIFY2(barLeft >= rightOf(card) + 4, card->metaObject()->className());
        }
        // The widest cards reach it.
        QCOMPARE(rightmost, edge);
        test::snapshot(*host, QStringLiteral("analyze-sheet-scroll-bar-") + QString::number(int(stage.kind)));
        delete host.data();
    }

    void presentedAsASheet()
    {
        QWidget window;
        window.resize(1100, 720);
        window.show();
        Rig rig;
        QPointer<VitrelUI::SheetHost> host = rig.presentIn(window);
        // The height follows the space over the window, so the expected value is capped the same
        // way; a small screen does not fail the test.
        QCOMPARE(host->size(), QSize(600, std::min(740, VitrelUI::SheetHost::availableHeightOver(&window))));
        QCOMPARE(host->windowTitle(), QStringLiteral("Alex Rivera"));
        QTest::keyClick(host, Qt::Key_Escape);
        // The close callback here only records the call, so the host is still open after Escape
        // and has to be closed by hand.
        QCOMPARE(rig.calls, QStringList {QStringLiteral("close")});
        // Closing from code ends the sheet without asking the content to cancel again.
        host->close();
        QCOMPARE(rig.calls, QStringList {QStringLiteral("close")});
        // A deferred deletion waits for an event loop to return, and none is running around this
        // test, so it is sent directly. The QPointer turning null then proves the host was
        // deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!host);
    }

private:
    // Optional, because its lifetime is set by initTestCase and cleanupTestCase and not by the
    // test object's own.
    std::optional<test::AppAppearance> appearance_;
};

QV_TEST_CLASS(AnalyzeSheetTest)
#include "AnalyzeSheetTest.moc"
