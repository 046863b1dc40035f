/*
 * Builds the analysis cards from fixed data and checks the exact wording they put on screen. A
 * JSON literal or a filled notice goes into a card, Backdrop takes the card over and lays it out
 * at a given width, and textsOf then collects the strings of its text widgets for comparison. The
 * share bar's width is checked apart from the cards, through a static function and a table of
 * shares.
 */
#include "TestRegistry.h"

#include "../design/DesignTestSupport.h"

#include "core/api/PreReport.h"
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/PreReportCard.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"

#include <QJsonDocument>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::test;

namespace {

// A literal that does not parse yields an empty object instead of an error, so a slip in the JSON
// shows up here as figures left off the card.
PreReport report(const char* json)
{
    return PreReport::fromJson(QJsonDocument::fromJson(json).object());
}

// Every text the widget shows, in layout order.
QStringList textsOf(const QWidget& widget)
{
    QStringList texts;
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        if (const auto* line = qobject_cast<const VitrelUI::TextLine*>(child))
            texts.append(line->text());
        else if (const auto* block = qobject_cast<const VitrelUI::WrappedText*>(child))
            texts.append(block->text());
    }
    return texts;
}

// A dark backdrop like the sheet's, so the snapshot shows the card as the user sees it.
// A dark backdrop like the sheet's, so the snapshot shows the view as the user sees it. Owns the view.
struct Backdrop
{
    // Adding the view to the layout makes it a child of host, so it is freed along with this
    // member and a test must not delete it.
    QWidget host;

    explicit Backdrop(QWidget* view)
    {
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(11, 11, 13));
        host.setPalette(palette);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(view);
        // Takes up the spare height, so the card keeps its own height at the top instead of being
        // stretched.
        layout->addStretch(1);
    }

    QImage grab(int width, const QString& name = {}) { return layOutAndGrab(host, width, name); }
};

// The numbers are picked to show rounding: 0.625 and 0.375 become 63% and 38%, which add up to
// 101; 150 minutes are 2.5 hours and read "3 hr"; 40 hours are 1.67 days and read "2 days".
const char* fullReport = R"({"messageCount":12345,"dateRange":{"days":412},
    "participants":{"OWNER":{"shareOfMessages":0.625,"medianReplyMinutes":4,"initiations":310,"questions":122},
                    "COUNTERPARTY":{"shareOfMessages":0.375,"medianReplyMinutes":150,"initiations":120,"questions":80}},
    "longestSilence":{"hours":40},
    "note":"Figures are early and will settle as the full read finishes."})";

} // namespace

class AnalysisCardsTest : public QObject
{
    Q_OBJECT

private slots:
    // Pins digit grouping, so 12345 reads "12,345" whatever the machine's own locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void preReportCardShowsEveryFigure()
    {
        auto* card = new PreReportCard(report(fullReport), QStringLiteral("You"), QStringLiteral("Sam"));
        Backdrop backdrop(card);
        const QImage image = backdrop.grab(520, QStringLiteral("pre-report-full"));
        QVERIFY(!image.isNull());
        const QStringList texts = textsOf(*card);
        for (const char* expected : {"Already counted", "412 days", "12,345 messages", "You 63%", "Sam 38%",
                 "Typical reply: you 4 min, sam 3 hr", "Conversations started: you 310, sam 120",
                 "Questions asked: you 122, sam 80", "Longest gap without a message: 2 days"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(texts.contains(QStringLiteral("Figures are early and will settle as the full read finishes.")));
    }

    void preReportCardLeavesOutWhatIsMissing()
    {
        // Zeros and an empty note count as nothing to say, just like the absent participants: the
        // heading stands alone, with no "0 days" line and no share bar.
        auto* card = new PreReportCard(report(R"({"messageCount":0,"dateRange":{"days":0},"note":""})"),
            QStringLiteral("You"), QStringLiteral("Them"));
        Backdrop backdrop(card);
        backdrop.grab(520, QStringLiteral("pre-report-empty"));
        QCOMPARE(textsOf(*card), QStringList {QStringLiteral("Already counted")});
        QVERIFY(!card->findChild<PreReportShareBar*>());
    }

    void shareBarWidths_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("width");
        QTest::newRow("a share of the bar") << 0.25 << 50.0;
        QTest::newRow("no share") << 0.0 << 0.0;
        QTest::newRow("negative") << -0.5 << 0.0;
        // NaN compares false with every bound, so a plain range check would let it through to the
        // width.
        QTest::newRow("not a number") << std::nan("") << 0.0;
        QTest::newRow("above one stays inside") << 1.5 << 200.0;
    }

    void shareBarWidths()
    {
        QFETCH(double, share);
        QFETCH(double, width);
        // With a bar 200 wide, 0.25 gives 50, while 1.5 would give 300 and is held at 200.
        QCOMPARE(PreReportShareBar::ownerWidth(share, 200), width);
    }

    void timestampCard()
    {
        TimestampNotice notice;
        notice.missing = 12;
        notice.total = 340;
        notice.unavailable = QStringList {"reply_times", "silences", "timeline"};
        auto* card = new TimestampNoticeCard(notice, std::nullopt);
        Backdrop backdrop(card);
        backdrop.grab(520, QStringLiteral("notice-timestamp"));
        const QStringList texts = textsOf(*card);
        QVERIFY(texts.contains(QStringLiteral("This export has no timestamps")));
        QVERIFY(texts.contains(QStringLiteral("12 of 340 messages arrived without a date or time.")));
        QVERIFY(card->accessibleName().startsWith(QStringLiteral("Warning. 12 of 340")));
    }

    void extractionCardUsesTheServiceTexts()
    {
        ExtractionNotice notice;
        // The tags must come through as plain characters in the card's text, neither stripped nor
        // escaped.
        notice.title = QStringLiteral("<b>Only part of the chat</b>");
        notice.message = QStringLiteral("We read 80 of about 300 messages. Check that this is the conversation you "
                                        "meant, since the rest of the file did not look like messages.");
        auto* card = new ExtractionNoticeCard(notice);
        Backdrop backdrop(card);
        backdrop.grab(520, QStringLiteral("notice-extraction"));
        const QStringList texts = textsOf(*card);
        QVERIFY(texts.contains(QStringLiteral("<b>Only part of the chat</b>")));
        QVERIFY(texts.contains(*notice.message));
    }
};

QV_TEST_CLASS(AnalysisCardsTest)
#include "AnalysisCardsTest.moc"
