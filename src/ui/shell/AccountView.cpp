#include "ui/shell/AccountView.h"

#include "core/api/AccountAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/api/SessionStore.h"
#include "core/library/HistoryModel.h"
#include "core/library/HistoryRules.h"
#include "core/library/ReadTitles.h"
#include "core/shell/AutoUpdate.h"
#include "core/shell/ExportFile.h"
#include "core/util/BundleInfo.h"
#include "platform/DialogFolders.h"
#include "ui/design/Alert.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/FileDialogSize.h"
#include "ui/design/Ledger.h"
#include "ui/design/LegalLinks.h"
#include "ui/design/OpenOrExplain.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/RowButton.h"
#include "ui/design/Section.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>

namespace qv {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;

namespace {

const char* exportFailed = "The export could not be produced. Try again in a moment.";
const char* deleteFailed = "The account could not be deleted. Nothing has changed.";

QString sentenceFor(const std::exception& error, const char* fallback)
{
    if (const auto* apiError = dynamic_cast<const QuorvelAPIError*>(&error)) {
        if (const QString sentence = apiError->errorDescription(); !sentence.isEmpty())
            return sentence;
    }
    return QString::fromUtf8(fallback);
}

// The page's heading: the whole address where it fits, else its start and its end around "…" with the
// whole address as its tooltip, so a long address never runs past the column and still shows its domain.
class HeadingLabel : public QLabel
{
public:
    HeadingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
        : QLabel(parent)
        , m_whole(text)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        ShellStyle::setTextColor(this, color);
        setText(text);
    }

    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(m_whole), QLabel::sizeHint().height());
    }
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(m_whole, Qt::ElideMiddle, width());
        setToolTip(shown == m_whole ? QString() : m_whole);
        if (shown != text())
            setText(shown);
    }

private:
    QString m_whole;
};

// The dialogs below are the page's children: when the account ends while one is up, the page goes
// and takes the dialog with it, which ends the dialog as a refusal.

std::optional<QString> askExportPath(QWidget* parent)
{
    const QPointer<QFileDialog> dialog = AccountView::makeExportDialog(parent).release();
    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt;
    const std::unique_ptr<QFileDialog> owned(dialog.data());
    if (result != QDialog::Accepted || owned->selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = owned->selectedFiles().constFirst();
    DialogFolders::remember(AccountView::exportPurpose, chosen);
    return chosen;
}

bool askDeletion(QWidget* parent)
{
    const QPointer<VitrelUI::Alert> box = new VitrelUI::Alert(QStringLiteral("Delete this account?"),
        QStringLiteral("This deletes every read, every report and the account itself. There is no undo."), parent);
    QAbstractButton* cancel = box->addButton(QStringLiteral("Cancel"), VitrelUI::Alert::Role::cancel);
    QAbstractButton* confirm = box->addButton(QStringLiteral("Delete everything"), VitrelUI::Alert::Role::destructive);
    // Return and Escape both keep the account.
    box->setDefaultButton(cancel);
    box->exec();
    if (!box)
        return false;
    const std::unique_ptr<VitrelUI::Alert> owned(box.data());
    return owned->clickedButton() == confirm;
}

} // namespace

AccountView::AccountView(SessionStore& session, HistoryModel& history, AutoUpdate& updates, bool scrollable,
    Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_history(history)
    , m_updates(updates)
    , m_env(std::move(environment))
{
    if (!m_env.chooseExportPath)
        m_env.chooseExportPath = askExportPath;
    if (!m_env.confirmDeletion)
        m_env.confirmDeletion = askDeletion;
    ShellStyle::fillBackground(this, P::background);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget;
    ShellStyle::fillBackground(holder, P::background);
    m_host = new QVBoxLayout(holder);
    m_host->setContentsMargins(28, 30, 28, 30);
    // The column keeps to the left at up to 820 points. A row with a trailing stretch gives it that
    // width, and the page's height is then measured at the width the column really has (an aligned
    // item would be measured at the full width and drawn narrower, cutting its last lines).
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addStretch(0);
    m_host->addLayout(m_row);
    m_host->addStretch(1);
    if (scrollable) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("accountScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(holder);
        // Tab goes to the page's controls and brings each into view; a click lets the arrows scroll.
        scroll->setFocusPolicy(Qt::ClickFocus);
        VitrelUI::OverlayScrollBar::install(scroll);
        outer->addWidget(scroll);
    } else {
        outer->addWidget(holder);
    }
    // Quitting ends an export where it stands: a download is dropped and a file half written goes.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_exportRun.cancel(); });
    connect(&m_session, &SessionStore::stateChanged, this, &AccountView::rebuild);
    connect(&m_history, &HistoryModel::jobsChanged, this, &AccountView::rebuild);
    connect(&m_updates, &AutoUpdate::settingsChanged, this, &AccountView::rebuild);
    rebuild();
}

std::unique_ptr<QFileDialog> AccountView::makeExportDialog(QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(DialogFolders::start(exportPurpose));
    dialog->selectFile(QStringLiteral("quorvel-export.json"));
    VitrelUI::FileDialogSize::apply(*dialog);
    return dialog;
}

QString AccountView::breakableAddress(const QString& address)
{
    // A zero-width space is a place a line may end; the wrap takes it before breaking inside a word.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return address;
    return address.left(at) + QChar(0x200B) + address.mid(at);
}

QUrl AccountView::accountPageUrl()
{
    QUrl url = BundleInfo::siteBaseUrl();
    url.setScheme(QStringLiteral("https"));
    url.setPath(QStringLiteral("/account"));
    return url;
}

void AccountView::rebuild()
{
    // The keyboard on the page stays on the same control of the new one. A control still waiting for
    // it has it back only while the page holds it for that control.
    if (m_column && m_column->isAncestorOf(window()->focusWidget()))
        m_keyboard.emplace(window()->focusWidget());
    else if (window()->focusWidget() != this)
        m_keyboard.reset();
    if (m_column) {
        // Out of the layout at once, so the page is measured from the new column alone; deleted
        // later, since the click that led here may still be running in one of its buttons.
        m_row->removeWidget(m_column);
        m_column->hide();
        m_column->deleteLater();
    }
    m_column = new QWidget;
    m_column->setMaximumWidth(820);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(30);

    const SessionStore::State& state = m_session.state();
    const std::optional<QString> email
        = state.isSignedIn() && state.user ? state.user->email : std::optional<QString>();

    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    header->addWidget(new VitrelUI::TickedLabel(QStringLiteral("Account"), P::textPrimary, m_column));
    QLabel* who = new HeadingLabel(email.value_or(QStringLiteral("Signed in")), T::display(30), P::textShell, m_column);
    who->setObjectName(QStringLiteral("heading"));
    who->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(who);
    auto* lede = new VitrelUI::WrappedText(QStringLiteral("Same account on the web, on your phone and here."),
        T::body(15), P::readingCopy, 8.25, m_column);
    lede->setMaximumWidth(560);
    header->addWidget(lede);
    column->addLayout(header);

    const qsizetype reads = m_history.jobs().size();
    auto* readsLedger = new VitrelUI::Ledger({{QStringLiteral("Reads"),
        reads == 0 ? QStringLiteral("None yet") : QStringLiteral("%1 on this account").arg(reads)}});
    column->addWidget(new VitrelUI::Section(QStringLiteral("What you can open"),
        QStringLiteral("Where this account stands right now."), readsLedger, m_column));

    auto* data = new QWidget;
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->setSpacing(14);
    if (m_note)
        dataLayout->addWidget(new VitrelUI::EmptyNote(*m_note, data));
    if (m_failure)
        dataLayout->addWidget(new VitrelUI::EmptyNote(*m_failure, data));
    auto* dataButtons = new QHBoxLayout;
    dataButtons->setSpacing(10);
    auto* exportButton = new VitrelUI::RowButton(
        m_busy == Busy::exporting ? QStringLiteral("Exporting\u2026") : QStringLiteral("Export my data"),
        VitrelUI::RowButton::Kind::Quiet, QStringLiteral("square.and.arrow.down"), data);
    exportButton->setObjectName(QStringLiteral("export"));
    auto* deleteButton = new VitrelUI::RowButton(
        m_busy == Busy::deleting ? QStringLiteral("Deleting\u2026") : QStringLiteral("Delete my account"),
        VitrelUI::RowButton::Kind::Danger, QStringLiteral("trash"), data);
    deleteButton->setObjectName(QStringLiteral("delete"));
    exportButton->setEnabled(!m_busy);
    deleteButton->setEnabled(!m_busy);
    connect(exportButton, &QAbstractButton::clicked, this, [this] { exportData(); });
    connect(deleteButton, &QAbstractButton::clicked, this, &AccountView::requestDeletion);
    dataButtons->addWidget(exportButton);
    dataButtons->addWidget(deleteButton);
    dataButtons->addStretch(1);
    dataLayout->addLayout(dataButtons);
    column->addWidget(new VitrelUI::Section(QStringLiteral("Your data"),
        QStringLiteral("Both of these happen on our servers straight away."), data, m_column));

    auto* app = new QWidget;
    auto* appLayout = new QVBoxLayout(app);
    appLayout->setContentsMargins(0, 0, 0, 0);
    appLayout->setSpacing(14);
    const std::optional<QDateTime> checked = m_updates.lastChecked();
    appLayout->addWidget(new VitrelUI::Ledger({
        {QStringLiteral("Version"),
            QStringLiteral("%1 (%2)").arg(AutoUpdate::installedVersion()).arg(AutoUpdate::installedBuild())},
        {QStringLiteral("Updates"),
            m_updates.isAutomatic()
                ? QStringLiteral("On. Quorvel checks for new versions and tells you when one is out.")
                : QStringLiteral("Off. You will need to check by hand.")},
        {QStringLiteral("Last checked"),
            checked ? HistoryRules::age(*checked, QDateTime::currentDateTime()) : QStringLiteral("Not yet")},
        {QStringLiteral("Where reads run"),
            QStringLiteral("On our servers. Your conversation is uploaded to be analysed \u2014 none of it happens on "
                           "this computer.")},
        {QStringLiteral("Signed in as"), email ? breakableAddress(*email) : QStringLiteral("\u2014")},
    }));
    auto* toggle = new QCheckBox(QStringLiteral("Keep Quorvel up to date"), app);
    toggle->setObjectName(QStringLiteral("automaticUpdates"));
    toggle->setFont(T::label(13.5, QFont::DemiBold));
    ShellStyle::setTextColor(toggle, P::textShell);
    toggle->setChecked(m_updates.isAutomatic());
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) { m_updates.setAutomatic(on); });
    appLayout->addWidget(toggle);
    auto* toggleNote = new VitrelUI::WrappedText(
        QStringLiteral("Checks our site for new versions in the background and tells you when one is out. "
                       "Nothing is downloaded or installed without you."),
        T::body(11.5), P::textTertiary, 0, app);
    appLayout->addWidget(toggleNote);
    auto* updateRow = new QHBoxLayout;
    updateRow->setSpacing(10);
    auto* check = new VitrelUI::RowButton(QStringLiteral("Check for updates"), VitrelUI::RowButton::Kind::Quiet,
        QStringLiteral("arrow.down.circle"), app);
    connect(check, &QAbstractButton::clicked, this, [this] { m_updates.checkNow(); });
    auto* whatsNew = new VitrelUI::RowButton(
        QStringLiteral("What's new"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("doc.text"), app);
    connect(whatsNew, &QAbstractButton::clicked, this,
        [this] { VitrelUI::openOrExplain(m_env.opener, AutoUpdate::releaseNotesUrl(), this); });
    updateRow->addWidget(check);
    updateRow->addWidget(whatsNew);
    updateRow->addStretch(1);
    appLayout->addLayout(updateRow);
    auto* accountRow = new QHBoxLayout;
    accountRow->setSpacing(10);
    auto* signOut = new VitrelUI::RowButton(QStringLiteral("Sign out"), VitrelUI::RowButton::Kind::Quiet,
        QStringLiteral("rectangle.portrait.and.arrow.right"), app);
    signOut->setObjectName(QStringLiteral("signOut"));
    connect(signOut, &QAbstractButton::clicked, this, &AccountView::signOutRequested);
    auto* web = new VitrelUI::RowButton(QStringLiteral("Open account on ") + accountPageUrl().host(),
        VitrelUI::RowButton::Kind::Quiet, QStringLiteral("arrow.up.right"), app);
    connect(web, &QAbstractButton::clicked, this,
        [this] { VitrelUI::openOrExplain(m_env.opener, accountPageUrl(), this); });
    accountRow->addWidget(signOut);
    accountRow->addWidget(web);
    accountRow->addStretch(1);
    appLayout->addLayout(accountRow);
    column->addWidget(new VitrelUI::Section(QStringLiteral("This app"), std::nullopt, app, m_column));

    column->addWidget(new VitrelUI::LegalLinks(false, m_env.opener, m_column), 0, Qt::AlignLeft);
    column->addStretch(1);
    m_row->insertWidget(0, m_column, 1);
    giveKeyboardBack();
}

void AccountView::giveKeyboardBack()
{
    if (!m_keyboard)
        return;
    m_keyboard->giveBack();
    if (m_column->isAncestorOf(window()->focusWidget())) {
        m_keyboard.reset();
        return;
    }
    // Its control cannot take the keyboard yet: the page holds it meanwhile, where no key acts.
    setFocus(Qt::OtherFocusReason);
}

QStringList AccountView::texts() const
{
    QStringList out;
    if (!m_column)
        return out;
    for (const QLabel* label : m_column->findChildren<QLabel*>())
        out << label->text();
    for (const QAbstractButton* button : m_column->findChildren<QAbstractButton*>())
        out << button->text();
    for (const VitrelUI::EmptyNote* note : m_column->findChildren<VitrelUI::EmptyNote*>())
        out << note->text();
    // Without the zero-width spaces that only mark where a line may break: they draw nothing.
    for (const VitrelUI::WrappedText* text : m_column->findChildren<VitrelUI::WrappedText*>())
        out << QString(text->text()).remove(QChar(0x200B));
    return out;
}

void AccountView::requestDeletion()
{
    if (m_busy)
        return;
    const QPointer<AccountView> self(this);
    const bool confirmed = m_env.confirmDeletion(this);
    if (self && confirmed)
        deleteAccount();
}

QCoro::Task<void> AccountView::exportData()
{
    if (m_busy)
        co_return;
    QPointer<AccountView> self(this);
    // Ended by quitting or by the page going: checked after every wait, before this page is touched.
    const CancellationToken cancel = m_exportRun.restart();
    m_busy = Busy::exporting;
    m_note.reset();
    m_failure.reset();
    rebuild();
    std::optional<QString> failure;
    std::optional<QString> note;
    try {
        AccountAPI api(m_env.api ? *m_env.api : QuorvelAPI::shared());
        QCoro::Task<QByteArray> request = api.exportData(cancel);
        const QByteArray bytes = co_await request;
        if (!self || cancel.isCancelled())
            co_return;
        if (const std::optional<QString> path = m_env.chooseExportPath(this)) {
            if (!self || cancel.isCancelled())
                co_return;
            // Hundreds of megabytes take a while to write: a pool thread writes them, and the window
            // goes on meanwhile.
            QCoro::Task<void> saving = ExportFile::save(*path, bytes, cancel);
            co_await saving;
            note = QStringLiteral("Exported to ") + QFileInfo(*path).fileName() + QStringLiteral(".");
        }
    } catch (const std::exception& error) {
        failure = sentenceFor(error, exportFailed);
    }
    if (!self || cancel.isCancelled())
        co_return;
    m_note = note;
    m_failure = failure;
    m_busy.reset();
    rebuild();
}

QCoro::Task<void> AccountView::deleteAccount()
{
    QPointer<AccountView> self(this);
    m_busy = Busy::deleting;
    m_note.reset();
    m_failure.reset();
    rebuild();
    try {
        AccountAPI api(m_env.api ? *m_env.api : QuorvelAPI::shared());
        QCoro::Task<void> request = api.deleteAccount();
        co_await request;
        // The page goes with the account: gone, the account ended before the answer came, and the
        // titles kept now may be another account's.
        if (!self)
            co_return;
        // The account's reads are gone, and with them the titles this computer kept for them.
        ReadTitles::shared().forgetAll();
        Q_EMIT signOutRequested();
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_failure = sentenceFor(error, deleteFailed);
    }
    m_busy.reset();
    rebuild();
}

} // namespace qv
