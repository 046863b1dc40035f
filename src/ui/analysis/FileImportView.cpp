/*
 * Takes one message export from the user and opens the sheet that reads it. A path arrives from
 * the file dialog (button or Open shortcut) or from a drop on the plate, and both routes meet in
 * accept(), where refusal() either yields a message shown under the drop zone or lets the path
 * through. A path that passes goes into picked_, and presentSheet() opens an AnalyzeSheet whose
 * run calls analyzeFile() on the page's model. That one model serves one file after another, so
 * accept() closes the earlier sheet and resets the model first.
 */
#include "ui/analysis/FileImportView.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/jobs/UploadContract.h"
#include "platform/DialogFolders.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/analysis/FlowGlyph.h"
#include "ui/design/BreakRule.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FileDialogSize.h"
#include "ui/design/Hairline.h"
#include "ui/design/PageScroll.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/SecondaryButton.h"
#include "ui/design/SheetHost.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"

#include <cmath>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;

namespace {

// For reading only: acceptedExtensions() decides what is taken, and it also holds htm.
const QString supportedList = QStringLiteral(".txt \u00B7 .csv \u00B7 .json \u00B7 .html \u00B7 .zip \u00B7 .gz");

// The dialog's own choice of a file. It is the page's child: when the page goes while the dialog is
// up (the user switches tabs or signs out), the page takes the dialog with it, as a refusal.
std::optional<QString> runFileDialog(QWidget* parent)
{
    // The parent owns the dialog from here on, so the unique_ptr has to let go: if the page died
    // inside exec(), it would delete the dialog a second time. The QPointer turns null in that
    // case instead.
    const QPointer<QFileDialog> dialog = FileImportView::makeFileDialog(parent).release();
    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt;
    // The dialog is still alive, so ownership is taken back: it is deleted on each return below
    // rather than staying behind as a child of the page.
    const std::unique_ptr<QFileDialog> owned(dialog.data());
    if (result != QDialog::Accepted || owned->selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = owned->selectedFiles().constFirst();
    // Reached only with an accepted file, so a cancelled dialog records nothing. The purpose is
    // the one makeFileDialog() passes to start().
    DialogFolders::remember(FileImportView::dialogPurpose, chosen);
    return chosen;
}

// The first dropped item as a local file, if it is one.
std::optional<QString> droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    // Later items are ignored: a.txt and b.txt dropped together yield a.txt alone, and a web
    // address in first place yields nothing even when a file follows it.
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return std::nullopt;
    return url.toLocalFile();
}

QVBoxLayout* bareColumn(QWidget* owner, int spacing)
{
    // The layout installs itself on the owner, which must not have one yet. Margins start at zero
    // because nested columns would otherwise each add the style's default; callers that want some
    // set them on the result.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

FileImportView::FileImportView(std::optional<QString> note, FinishAction onFinished, Action onShowReads,
    bool guidesExpanded, std::optional<QString> previewProblem, QWidget* parent)
    : QWidget(parent)
    , note_(std::move(note))
    , onFinished_(std::move(onFinished))
    , onShowReads_(std::move(onShowReads))
    , model_(std::make_shared<AnalyzeModel>())
    , problem_(std::move(previewProblem))
    , showsGuides_(guidesExpanded)
    , chooser_(runFileDialog)
{
    VitrelUI::fillBackground(this, Palette::background);
    // In a short window, or with the guides open, the page scrolls rather than squeezing the drop
    // zone and the guides until their lines are cut.
    auto* page = new QWidget;
    bareColumn(this, 0)->addWidget(VitrelUI::pageScroll(page, this));

    auto* column = bareColumn(page, 0);
    column->addWidget(heading());
    if (note_)
        column->addWidget(noteRow(*note_));
    column->addWidget(new VitrelUI::Hairline);
    auto* zoneHolder = new QWidget;
    auto* zoneMargins = bareColumn(zoneHolder, 0);
    zoneMargins->setContentsMargins(28, 28, 28, 28);
    zoneMargins->addWidget(dropZoneBlock());
    // The stretch of 1 gives the spare height of a tall window to the drop zone, while the other
    // blocks keep their own.
    column->addWidget(zoneHolder, 1);
    column->addWidget(guideBlock(guidesExpanded));

    auto* open = new QShortcut(QKeySequence::Open, this);
    // The shortcut fires only while the focus is on this page or a widget inside it, so the same
    // keys stay free elsewhere in the window.
    open->setContext(Qt::WidgetWithChildrenShortcut);
    connect(open, &QShortcut::activated, this, &FileImportView::chooseFile);
    // The member already holds the preview problem, but nothing has drawn it yet. This has to come
    // after dropZoneBlock(), which creates the label; without a problem the call hides the label
    // and takes its height away.
    setProblem(problem_);
}

FileImportView::~FileImportView()
{
    // The sheet's actions speak to this page; it does not outlive it.
    if (host_)
        host_->close();
}

const QSet<QString>& FileImportView::acceptedExtensions()
{
    // Lower case and without the dot, because refusal() looks up a lowered suffix. nameFilters()
    // spells out the same seven extensions for the dialog, so a change here needs one there.
    static const QSet<QString> extensions {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("json"),
        QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("zip"), QStringLiteral("gz")};
    return extensions;
}

std::unique_ptr<QFileDialog> FileImportView::makeFileDialog(QWidget* parent)
{
    // The dialog has a parent as well as the unique_ptr, so the caller must destroy or release it
    // before the parent goes; otherwise it is deleted twice.
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Choose a message export to analyse"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(nameFilters());
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Analyze"));
    dialog->setDirectory(DialogFolders::start(dialogPurpose));
    VitrelUI::FileDialogSize::apply(*dialog);
    return dialog;
}

QStringList FileImportView::nameFilters()
{
    // File names are matched case by case here, so both spellings of each extension are listed.
    QStringList patterns;
    for (const char* extension : {"txt", "csv", "json", "html", "htm", "zip", "gz"}) {
        const QString lower = QString::fromLatin1(extension);
        patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
    }
    // The first entry becomes "*.txt *.TXT *.csv *.CSV" and so on. Where case matters, a mixed
    // spelling such as Chat.Txt shows up only under the second entry; refusal() still takes it, as
    // it lowers the suffix.
    return {QStringLiteral("Message exports (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
        QStringLiteral("All files (*)")};
}

const QList<FileImportView::Guide>& FileImportView::guides()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // guideBlock() draws one row for each entry, in this order.
    static const QList<Guide> table {
        {QStringLiteral("WhatsApp"),
            QStringLiteral(
                "Open the chat \u2192 tap the name \u2192 Export Chat \u2192 Without Media. Drop the .zip or .txt.")},
        {QStringLiteral("Instagram"),
            QStringLiteral("Accounts Center \u2192 Your information \u2192 Download your information \u2192 Messages, "
                           "format JSON. Drop that conversation's message_1.json.")},
        {QStringLiteral("Messenger"),
            QStringLiteral("Facebook \u2192 Download your information \u2192 Messages, format JSON. Drop the "
                           "conversation's message_1.json.")},
        {QStringLiteral("Telegram"),
            QStringLiteral("Telegram Desktop \u2192 open the chat \u2192 \u22EF \u2192 Export chat history \u2192 "
                           "Machine-readable JSON.")},
        {QStringLiteral("iPhone Messages"),
            QStringLiteral("Already here if a Mac with Messages in iCloud on had its Library folder copied into your "
                           "home folder \u2014 use the Messages tab instead of a file.")},
    };
    return table;
}

QString FileImportView::sizeText(qint64 bytes)
{
    // Decimal units as file managers print them: whole kilobytes, one decimal for megabytes, two
    // for gigabytes and up, without trailing zeros.
    const QLocale locale;
    const auto scaled = [&locale](double value, int decimals, const QString& unit) {
        QString digits = locale.toString(value, 'f', decimals);
        // Only fractions are trimmed: 2,000,000 bytes go from "2.0" through "2." to "2 MB", and
        // 1,250,000,000 stay "1.25 GB". Without this test 120 KB would lose its last zero and read
        // 12 KB.
        if (decimals > 0) {
            const QString point = locale.decimalPoint();
            while (digits.endsWith(QLatin1Char('0')))
                digits.chop(1);
            if (digits.endsWith(point))
                digits.chop(point.size());
        }
        return digits + QLatin1Char(' ') + unit;
    };
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : locale.toString(bytes) + QStringLiteral(" bytes");
    // Each bound is exclusive, so 999 is still shown in bytes and 1000 becomes "1 KB". Rounding
    // takes 1,499 bytes to 1 KB and 1,500 to 2 KB.
    if (bytes < 1000 * 1000)
        return scaled(std::round(double(bytes) / 1e3), 0, QStringLiteral("KB"));
    if (bytes < 1000LL * 1000 * 1000)
        return scaled(double(bytes) / 1e6, 1, QStringLiteral("MB"));
    // Starting from 1000LL makes the whole product 64 bits wide; a million million does not fit in
    // an int.
    if (bytes < 1000LL * 1000 * 1000 * 1000)
        return scaled(double(bytes) / 1e9, 2, QStringLiteral("GB"));
    return scaled(double(bytes) / 1e12, 2, QStringLiteral("TB"));
}

std::optional<QString> FileImportView::refusal(const QString& path)
{
    const QFileInfo info(path);
    // Folders are tested first because their names can end like a file's: a folder called chat.zip
    // would otherwise pass the extension test and be reported as an empty file.
    if (info.exists() && info.isDir())
        return folderProblem;
    // The suffix is what follows the last dot, so export.tar.gz counts as gz and CHAT.TXT as txt.
    const QString extension = info.suffix().toLower();
    if (extension.isEmpty())
        return noExtensionProblem;
    if (acceptedExtensions().contains(extension)) {
        // A path that no longer exists, one that is not a file and a file of zero bytes share one
        // message.
        if (!info.exists() || !info.isFile() || info.size() < 1)
            return emptyProblem;
        // A file of exactly maxFileBytes is allowed. The message spells the limit out in words, so
        // it has to change together with the constant.
        if (info.size() > UploadContract::Limits::maxFileBytes)
            return QStringLiteral("That file is ") + sizeText(info.size()) + QStringLiteral(". The limit is 500 MB.");
        return std::nullopt;
    }
    // Only extensions outside the accepted set get this far. A .db file has its own message;
    // others, such as .pdf, are named in the general one.
    if (extension == QLatin1String("db"))
        return databaseProblem;
    return QStringLiteral("Quorvel can't read .") + extension
        + QStringLiteral(" files. Export the conversation as .txt, .csv, .json, .html or .zip.");
}

void FileImportView::chooseFile()
{
    // Without a chooser, the button and the shortcut do nothing.
    if (!chooser_)
        return;
    // A cancelled dialog leaves the page as it was, refusal included; a page gone meanwhile is left alone.
    const QPointer<FileImportView> self(this);
    const std::optional<QString> path = chooser_(this);
    if (self && path)
        accept(*path);
}

void FileImportView::accept(const QString& path)
{
    // The refusal of an earlier file goes away first. If this path is refused too, the method
    // returns before the steps below, so a sheet already open, its model and picked_ stay as they
    // were.
    setProblem(std::nullopt);
    if (std::optional<QString> refused = refusal(path)) {
        setProblem(std::move(refused));
        return;
    }
    // A sheet still open for an earlier file gives way to the new one.
    if (host_)
        host_->close();
    model_->reset();
    // This comes after the close above, since the end of the old sheet can clear picked_, and
    // presentSheet() reads it without checking.
    picked_ = path;
    presentSheet();
}

AnalyzeSheet* FileImportView::sheet() const
{
    // Null while no sheet is up, and also if the host's content is some other kind of widget.
    return host_ ? qobject_cast<AnalyzeSheet*>(host_->content()) : nullptr;
}

QWidget* FileImportView::dropZone() const
{
    return plate_;
}

void FileImportView::presentSheet()
{
    const QString path = *picked_;
    std::shared_ptr<AnalyzeModel> model = model_;
    // The run holds its own copies: the model stays alive and the path intact even if the page
    // goes or picked_ is cleared in the meantime.
    AnalyzeSheet::Run run = [model, path] { return model->analyzeFile(path); };
    QPointer<FileImportView> self(this);
    // The 0 is the message count, as nothing here has counted the export, and false means the
    // sheet offers no Vitrel Veil. Both callbacks reach the page through a QPointer and do nothing
    // once it is gone.
    auto* sheet = new AnalyzeSheet(
        QFileInfo(path).fileName(), 0, std::move(run), *model_, onShowReads_, false,
        [self] {
            if (self)
                self->sheetEnded();
        },
        [self](const QString& jobId) {
            if (!self)
                return;
            // Copied out before the sheet is closed, so that the call at the end needs neither the
            // page nor its members.
            const FinishAction onFinished = self->onFinished_;
            self->sheetEnded();
            if (onFinished)
                onFinished(jobId);
        });
    host_ = VitrelUI::SheetHost::present(this, sheet, AnalyzeSheet::preferredSheetSize(), [sheet] { sheet->cancel(); });
    // However the sheet goes, the page no longer has a picked file.
    connect(host_, &QObject::destroyed, this, [self, host = host_.data()] {
        if (self && (!self->host_ || self->host_ == host))
            self->picked_.reset();
    });
}

void FileImportView::sheetEnded()
{
    // Both callbacks of the sheet, close and finish, end here. The path is dropped at once instead
    // of waiting for the host to be destroyed.
    picked_.reset();
    if (host_)
        host_->close();
}

void FileImportView::setTargeted(bool targeted)
{
    // Plate, glyph and headline change together. Each way a drag can end has to come through here
    // with false, or the zone would stay lit.
    targeted_ = targeted;
    plate_->setTargeted(targeted);
    dropGlyph_->setColor(targeted ? Palette::accent : Palette::textQuaternary);
    dropHeadline_->setText(targeted ? dropTargetedTitle : dropTitle);
}

void FileImportView::setProblem(std::optional<QString> problem)
{
    // The argument is taken by value, which lets the constructor pass problem_ itself.
    problem_ = std::move(problem);
    // No problem and an empty text are drawn alike: a hidden label of zero height.
    const QString text = problem_.value_or(QString());
    problemLabel_->setText(BreakRule::laidOut(text));
    // A centred item gets its size hint from the column, not its height for the width: ask for it. An
    // empty label has no height for any width (the answer is -1), and takes no room.
    problemLabel_->setFixedHeight(
        text.isEmpty() ? 0 : std::max(0, problemLabel_->heightForWidth(problemLabel_->width())));
    problemLabel_->setVisible(!text.isEmpty());
}

bool FileImportView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != plate_)
        return QWidget::eventFilter(watched, event);
    // Returning true ends an event here, so the plate's own handlers do not see these four kinds
    // of drag event. Everything else goes on to it as usual.
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Any file is welcome here; the checks after the drop say what is wrong with it.
        if (drag->mimeData() && drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            setTargeted(true);
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove:
        // The data is not looked at again: a drag that was ignored on entering sends no moves.
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        setTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // No leave event follows a drop, so the highlight is taken off here, before any of the
        // returns below.
        setTargeted(false);
        if (!drop->mimeData() || !drop->mimeData()->hasUrls() || drop->mimeData()->urls().isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Only the first item counts; one that is not a file changes nothing. The check runs once
        // the drag has ended, so the sheet never opens inside the drag.
        if (std::optional<QString> path = droppedFile(drop->mimeData())) {
            QPointer<FileImportView> self(this);
            // The path is captured by value because the mime data belongs to the drag and is gone
            // by the time the timer fires.
            QTimer::singleShot(0, this, [self, file = *path] {
                if (self)
                    self->accept(file);
            });
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

QWidget* FileImportView::heading()
{
    auto* block = new QWidget;
    auto* column = bareColumn(block, 10);
    // The 28 at the sides recurs in the note row, the drop zone and the guides, which keeps their
    // left edges in line.
    column->setContentsMargins(28, 26, 28, 18);
    column->addWidget(new VitrelUI::Eyebrow(QStringLiteral("From anywhere")));
    column->addWidget(AnalysisText::line(QStringLiteral("Upload an export"),
        Typography::tracked(Typography::display(30), Typography::displayTracking(30)), Palette::textShell));
    column->addWidget(AnalysisText::wrapped(
        QStringLiteral("WhatsApp, Instagram, Messenger, Telegram, Android \u2014 anything you exported elsewhere, "
                       "including the .zip or .html an export arrives in. The whole file is uploaded and analysed "
                       "on Quorvel's servers."),
        font(), palette().color(QPalette::WindowText)));
    return block;
}

QWidget* FileImportView::noteRow(const QString& note)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("noteRow"));
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(28, 0, 28, 16);
    auto* row = new QWidget;
    // The row grows with the page up to 620; beyond that the stretch after it takes the rest, so
    // the note stays at the left.
    row->setMaximumWidth(620);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new FlowGlyph(FlowGlyph::Kind::startAgain, 14, Palette::accent), 0, Qt::AlignTop);
    auto* text = new VitrelUI::WrappedText(note, Typography::body(12.5), Palette::readingCopy, 3);
    text->setObjectName(QStringLiteral("noteText"));
    line->addWidget(text, 1);
    outer->addWidget(row, 1);
    outer->addStretch(0);
    return holder;
}

QWidget* FileImportView::dropZoneBlock()
{
    auto* content = new QWidget;
    auto* column = bareColumn(content, 16);
    column->setContentsMargins(0, 48, 0, 48);
    // This stretch and the equal one at the end keep the content in the middle when the zone is
    // taller than it needs.
    column->addStretch(1);
    dropGlyph_ = new FlowGlyph(FlowGlyph::Kind::dropDocument, 30, Palette::textQuaternary, 0.6);
    column->addWidget(dropGlyph_, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    dropHeadline_ = AnalysisText::line(dropTitle, Typography::title(16), Palette::textShell);
    dropHeadline_->setAlignment(Qt::AlignCenter);
    dropHeadline_->setObjectName(QStringLiteral("dropHeadline"));
    titles->addWidget(dropHeadline_, 0, Qt::AlignHCenter);
    auto* kinds = AnalysisText::line(supportedList, Typography::mono(11), Palette::textQuaternary);
    kinds->setAlignment(Qt::AlignCenter);
    titles->addWidget(kinds, 0, Qt::AlignHCenter);
    column->addLayout(titles);

    auto* choose = new VitrelUI::SecondaryButton(QStringLiteral("Choose a file\u2026"));
    choose->setObjectName(QStringLiteral("chooseButton"));
    choose->setFixedWidth(190);
    choose->setToolTip(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText));
    connect(choose, &QAbstractButton::clicked, this, &FileImportView::chooseFile);
    column->addWidget(choose, 0, Qt::AlignHCenter);

    // The user's file name can appear in a refusal: always plain text.
    problemLabel_ = new QLabel;
    problemLabel_->setObjectName(QStringLiteral("problem"));
    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setWordWrap(true);
    problemLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // At most 380 wide; a fixed width lets the wrapped lines claim their height in the column.
    problemLabel_->setFixedWidth(380);
    problemLabel_->setFont(Typography::body(12));
    QPalette problemPalette = problemLabel_->palette();
    problemPalette.setColor(QPalette::WindowText, Palette::caution);
    problemLabel_->setPalette(problemPalette);
    column->addWidget(problemLabel_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    plate_ = new VitrelUI::DropPlate(content);
    plate_->setObjectName(QStringLiteral("dropZone"));
    plate_->setAcceptDrops(true);
    // The plate, not the page, accepts drops, and this filter sends its drag events to
    // eventFilter(). That method compares against plate_, so the member has to be set by now.
    plate_->installEventFilter(this);
    return plate_;
}

QWidget* FileImportView::guideBlock(bool expanded)
{
    auto* block = new QWidget;
    block->setAutoFillBackground(true);
    auto* column = bareColumn(block, 0);
    column->addWidget(new VitrelUI::Hairline);

    auto* group = new QWidget;
    auto* groupColumn = bareColumn(group, 0);
    groupColumn->setContentsMargins(28, 12, 28, 12);
    auto* disclosure = new QToolButton;
    disclosure->setObjectName(QStringLiteral("guidesToggle"));
    disclosure->setText(QStringLiteral("How do I export a conversation?"));
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    disclosure->setFont(Typography::label(12.5, QFont::Medium));
    disclosure->setCursor(Qt::PointingHandCursor);
    QPalette disclosurePalette = disclosure->palette();
    disclosurePalette.setColor(QPalette::ButtonText, Palette::textSecondary);
    disclosure->setPalette(disclosurePalette);
    groupColumn->addWidget(disclosure, 0, Qt::AlignLeft);

    guideContent_ = new QWidget;
    guideContent_->setObjectName(QStringLiteral("guideContent"));
    auto* rows = bareColumn(guideContent_, 9);
    rows->setContentsMargins(0, 10, 0, 0);
    for (const Guide& guide : guides()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* app = new VitrelUI::SystemLabel(guide.app, Palette::textTertiary, Typography::labelSm);
        // The fixed 112 plus the spacing of 12 starts the steps of each guide at 124, however long
        // the app's name is.
        app->setFixedWidth(112);
        row->addWidget(app, 0, Qt::AlignTop);
        row->addWidget(AnalysisText::wrapped(guide.steps, Typography::body(12), Palette::textTertiary), 1);
        rows->addLayout(row);
    }
    auto* keep = AnalysisText::wrapped(
        QStringLiteral("Keep sender names and dates in the export \u2014 without them there is no one to measure."),
        Typography::body(11.5), Palette::textQuaternary);
    rows->addSpacing(2);
    rows->addWidget(keep);
    // The rows are built even when closed, so opening the guides only has to show them.
    guideContent_->setVisible(expanded);
    groupColumn->addWidget(guideContent_);
    connect(disclosure, &QToolButton::clicked, this, [this, disclosure] {
        // The constructor set showsGuides_ from the same value as the initial arrow and
        // visibility, so the first click flips what is on screen. The arrow and the content must
        // keep changing along with it.
        const bool open = !showsGuides_;
        showsGuides_ = open;
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        guideContent_->setVisible(open);
    });
    column->addWidget(group);
    return block;
}

} // namespace qv
