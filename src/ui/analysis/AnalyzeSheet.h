#pragma once

// The sheet of one read: its header (title, message count), the setup (relationship form and the
// redaction choice) while the model is idle, then the run's progress, questions and outcome, and
// the footer with the actions of the stage. `run` starts the read on the model; the sheet calls it
// when the user starts the read.
//
// The sheet draws from a `Shown` value read off the model, and redraws only when that value
// changes, so typing in the relationship form or ticking the redaction box never rebuilds the form
// under the user's hands. Tests hand the sheet such a value directly through showState().

#include "core/analysis/AnalyzeModel.h"

#include <functional>
#include <map>
#include <optional>

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;

namespace qv {

class SpringAnimation;

namespace VitrelUI {
class PrimaryButton;
class TextLine;
class WrappedText;
} // namespace VitrelUI

class AnalyzeSheet : public QWidget
{
    Q_OBJECT

public:
    using Run = std::function<QCoro::Task<void>()>;
    using Action = std::function<void()>;
    using FinishAction = std::function<void(const QString& jobId)>;

    static constexpr int sheetWidth = 600;

    static inline const QString eyebrowText = QStringLiteral("A full read");
    static inline const QString uncountedSubtitle
        = QStringLiteral("Every message, in order, scored for both people separately.");
    static inline const QString introText = QStringLiteral(
        "The whole thread is uploaded and analysed on Quorvel's servers \u2014 not on this computer \u2014 and the "
        "report comes back one insight at a time.");
    static inline const QString veilTitle = QStringLiteral("Run Vitrel Veil first");
    static inline const QString veilDetail = QStringLiteral(
        "Replaces emails, phone numbers, cards, links, addresses and names on this computer before anything is "
        "uploaded.");
    static inline const QString veilWarning = QStringLiteral(
        "Redaction changes what the analysis can see. With names replaced, the report can still measure timing, "
        "effort and repair \u2014 but it cannot tell you who said what by name.");
    static inline const QString importedNote = QStringLiteral(
        "Imported files are uploaded as provided. To redact an export, prepare a redacted copy before choosing it. "
        "Vitrel Veil is available here for Messages and Mail reads.");
    static inline const QString reaskText = QStringLiteral(
        "The names in this export didn't line up with the first answer. Check which side is you once more and the "
        "read carries on \u2014 nothing was lost.");
    static inline const QString keepsRunningText
        = QStringLiteral("Your analysis keeps running while you look at anything else here.");
    static inline const QString readyText = QStringLiteral("Your report is ready.");
    static inline const QString detachedText = QStringLiteral(
        "Still running on our servers. This window stopped watching, which does not affect the read. It will be "
        "waiting in Command Center, and you can check on it now.");

    // What the sheet shows of the model. Two values compare equal when they draw the same sheet.
    struct Shown
    {
        AnalyzeModel::Stage stage;
        bool isRunning = false;
        std::optional<QString> jobId;
        std::optional<QDateTime> startedAt;
        std::map<QString, int> redactions; // of the receipt; empty without one
        bool isReasking = false;
        std::optional<TimestampNotice> timestampNotice;
        std::optional<ParseQualityReport> parseQuality;
        std::optional<ExtractionNotice> extractionNotice;
        std::optional<PreReport> preReport;
        ParticipantSelection* selection = nullptr;
        ConversationChoice* conversation = nullptr;

        bool operator==(const Shown&) const = default;
        static Shown of(const AnalyzeModel& model);
    };

    AnalyzeSheet(QString title, qint64 messageCount, Run run, AnalyzeModel& model, Action onShowReads,
        bool supportsVeil, Action onClose, FinishAction onFinished, QWidget* parent = nullptr);
    ~AnalyzeSheet() override;

    // The sheet's size when presented: its width and its height before a run starts.
    static QSize preferredSheetSize();
    // The height for what is shown; the sheet springs to it when the stage moves it, though never past
    // the height its window or the screen offers (the middle then scrolls).
    static int heightFor(const Shown& shown);

    // What Escape and the window's close button do: the cancel button's action.
    void cancel();

    // Draws `shown`, at once. The sheet calls it with the model's state whenever that changes.
    void showState(const Shown& shown);
    const Shown& shown() const { return shown_; }

    // The title, subtitle and the footer's buttons as drawn, for tests and accessibility.
    QString title() const;
    QString subtitle() const;
    QAbstractButton* closeButton() const { return closeButton_; }
    // The stage's primary button, which Return and Enter press; none in stages without one.
    VitrelUI::PrimaryButton* defaultButton() const { return primary_; }
    QList<QAbstractButton*> actionButtons() const { return actions_; }
    QCheckBox* veilBox() const { return veilBox_; }
    int targetHeight() const { return targetHeight_; }

    // "0:59", "1:02:05": the time from `from` to `to`, never negative.
    static QString elapsed(const QDateTime& from, const QDateTime& to);
    // "Uploading… 42%".
    static QString uploadingText(double fraction);
    static QString subtitleFor(qint64 messageCount, const QLocale& locale = QLocale());
    // "12 emails  ·  3 names", in the order of the rule names.
    static QString redactionBreakdown(const std::map<QString, int>& redactions);
    static QString closeTitle(const Shown& shown);

    // A progress row: the bar (indeterminate without a value), the status and, given a start, the
    // clock. A notice row: a dot in `color` before the text.
    static QWidget* bar(std::optional<double> value, const QString& text, std::optional<QDateTime> elapsedSince);
    static QWidget* notice(const QString& text, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void rebuildMiddle(const Shown& previous);
    QWidget* setupSection();
    QWidget* progressSection(bool fadeInPreReport);
    QWidget* participantsStep();
    void rebuildFooter();
    void resizeTo(int designed, bool animate = true);
    void startRun();
    void openReport();
    void pressDefault();

    Run run_;
    QPointer<AnalyzeModel> model_;
    Action onShowReads_;
    bool supportsVeil_;
    Action onClose_;
    FinishAction onFinished_;

    Shown shown_;
    bool drawn_ = false;
    bool refreshPending_ = false;
    int targetHeight_ = 0;
    bool drawnOnce_ = false;
    // The window the sheet is shown over, whose height bounds the sheet's.
    QPointer<QWidget> owner_;
    SpringAnimation* heightAnimation_;

    QVBoxLayout* column_;
    VitrelUI::TextLine* title_;
    VitrelUI::WrappedText* subtitle_;
    QWidget* middle_ = nullptr;
    QHBoxLayout* footer_;
    QAbstractButton* closeButton_ = nullptr;
    QList<QAbstractButton*> actions_;
    VitrelUI::PrimaryButton* primary_ = nullptr;
    QCheckBox* veilBox_ = nullptr;
};

} // namespace qv
