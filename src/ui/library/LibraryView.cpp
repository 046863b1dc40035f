/*
 * Joins the library model to the conversation list, the detail pane, the access banner and the
 * analysis sheet. Changes in the model refill the rows and totals, then refresh the detail and the
 * banner; a change of selection refreshes the detail alone. The banner follows the model:
 * dismissing it only acknowledges the grant there, and the model's change signal brings the view
 * back to refreshBanner(). An analysis requested from the list or the detail opens a sheet in a
 * host, and m_host being set is what keeps a second one from opening.
 */
#include "ui/library/LibraryView.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/library/LibraryModel.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/design/Hairline.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/SheetHost.h"
#include "ui/design/Vitrel.h"
#include "ui/library/ConversationDetail.h"
#include "ui/library/ConversationList.h"
#include "ui/library/LibraryGlyphs.h"

#include <utility>

#include <algorithm>

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QSplitter>

namespace qv {

// The filter model is built on m_listModel, so m_listModel must stay declared before m_rows in the
// class.
LibraryView::LibraryView(LibraryModel& model, FinishAction onFinished, Action onShowReads, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_onFinished(std::move(onFinished))
    , m_onShowReads(std::move(onShowReads))
    , m_rows(m_listModel)
    , m_analyze(new AnalyzeModel(this))
{
    VitrelUI::fillBackground(this, Vitrel::Palette::background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setAutoFillBackground(true);
    QPalette bannerPalette = m_banner->palette();
    bannerPalette.setColor(QPalette::Window, Vitrel::Palette::shell);
    m_banner->setPalette(bannerPalette);
    auto* bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    bannerColumn->setSpacing(0);
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(18, 9, 18, 9);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(
        new LibraryGlyphs::GlyphLabel(LibraryGlyphs::Glyph::checkCircle, 12, Vitrel::Palette::positive, m_banner));
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setWordWrap(true);
    m_bannerText->setFont(Vitrel::Typography::body(12));
    QPalette textPalette = m_bannerText->palette();
    textPalette.setColor(QPalette::WindowText, Vitrel::Palette::textSecondary);
    m_bannerText->setPalette(textPalette);
    bannerRow->addWidget(m_bannerText, 1);
    auto* dismiss
        = new LibraryGlyphs::GlyphButton(LibraryGlyphs::Glyph::cross, 9, Vitrel::Palette::textQuaternary, m_banner);
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setObjectName(QStringLiteral("dismiss"));
    bannerRow->addWidget(dismiss);
    bannerColumn->addLayout(bannerRow);
    bannerColumn->addWidget(new VitrelUI::Hairline(m_banner));
    // Hidden explicitly, since a child widget otherwise appears together with its parent;
    // refreshBanner() decides when it shows.
    m_banner->hide();
    column->addWidget(m_banner);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_list = new ConversationList(m_rows, m_split);
    m_list->setMinimumWidth(300);
    m_list->setMaximumWidth(460);
    m_detail = new ConversationDetail(m_split);
    m_split->addWidget(m_list);
    m_split->addWidget(m_detail);
    // Width gained when the window grows goes to the detail, while the list keeps its own within
    // the limits of 300 and 460.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({340, 10000});
    column->addWidget(m_split, 1);

    // Leaving, the banner folds up and fades with the selection spring.
    auto* fade = new QGraphicsOpacityEffect(m_banner);
    fade->setOpacity(1);
    // The banner now owns the effect. refreshBanner() fetches it back with a static cast, so it
    // must not be replaced by another kind of effect.
    m_banner->setGraphicsEffect(fade);
    m_bannerExit.setMotion(Vitrel::Motion::selection());
    // The animated value is the share of the banner already gone, from 0 to 1: at 0.25 a banner 40
    // high is limited to 30 and drawn at opacity 0.75.
    m_bannerExit.setStartValue(0.0);
    m_bannerExit.setEndValue(1.0);
    connect(&m_bannerExit, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
        // The clamp keeps a value outside the range from producing a negative height or an invalid
        // opacity.
        const double gone = std::clamp(value.toDouble(), 0.0, 1.0);
        m_banner->setMaximumHeight(int(m_banner->sizeHint().height() * (1 - gone)));
        fade->setOpacity(1 - gone);
    });
    connect(&m_bannerExit, &QAbstractAnimation::finished, this, [this, fade] {
        m_banner->hide();
        // Height and opacity are restored once the banner is hidden, so the folded state does not
        // carry over to its next showing.
        m_banner->setMaximumHeight(QWIDGETSIZE_MAX);
        fade->setOpacity(1);
    });

    m_bannerTimer.setSingleShot(true);
    m_bannerTimer.setInterval(bannerSeconds * 1000);
    connect(&m_bannerTimer, &QTimer::timeout, this, &LibraryView::bannerTimedOut);
    connect(dismiss, &QAbstractButton::clicked, this, &LibraryView::dismissBanner);

    connect(m_list, &ConversationList::selectionChanged, this, &LibraryView::refreshDetail);
    connect(m_list, &ConversationList::analyzeRequested, this, &LibraryView::analyze);
    connect(m_detail, &ConversationDetail::analyzeRequested, this, &LibraryView::analyze);

    connect(&model, &LibraryModel::conversationsChanged, this, &LibraryView::modelConversationsChanged);
    connect(&model, &LibraryModel::isLoadingChanged, this, [this] { m_list->setLoading(m_model->isLoading()); });
    connect(&model, &LibraryModel::failureChanged, this, [this] { m_list->setFailure(m_model->failure()); });
    connect(&model, &LibraryModel::justGrantedChanged, this, &LibraryView::refreshBanner);

    // The signals above report only later changes, so the current state is read once here. The
    // last call also refreshes the detail and the banner, and so has to follow the creation of
    // every widget, the effect and the timer.
    m_list->setLoading(model.isLoading());
    m_list->setFailure(model.failure());
    modelConversationsChanged();
}

LibraryView::~LibraryView()
{
    // A banner that goes away with the view has been seen.
    if (m_model && isBannerShown())
        m_model->acknowledgeGrant();
    // The sheet refers to m_analyze and its callbacks capture this view, so it is deleted at once,
    // before the view's members and children go.
    if (m_host) {
        if (QWidget* content = m_host->content())
            delete content;
    }
}

std::optional<ChatDatabase::Conversation> LibraryView::selected() const
{
    // The lookup runs afresh at each call, so a reload gives the current record, and an id no
    // longer in the library gives nothing.
    const std::optional<qint64> id = selection();
    if (!id || !m_model)
        return std::nullopt;
    for (const ChatDatabase::Conversation& conversation : m_model->conversations()) {
        if (conversation.id == *id)
            return conversation;
    }
    return std::nullopt;
}

std::optional<qint64> LibraryView::selection() const
{
    return m_list->selection();
}

QString LibraryView::search() const
{
    return m_list->search();
}

void LibraryView::modelConversationsChanged()
{
    // The model is used unchecked because this runs only from the constructor and from the model's
    // own signal.
    const QList<ChatDatabase::Conversation>& conversations = m_model->conversations();
    qint64 messages = 0;
    for (const ChatDatabase::Conversation& conversation : conversations)
        messages += conversation.messageCount;
    // The rows are replaced before the detail is refreshed, because the selection is read from the
    // list that shows them.
    m_listModel.setConversations(conversations);
    m_list->setTotals(conversations.size(), messages);
    refreshDetail();
    refreshBanner();
}

void LibraryView::refreshDetail()
{
    m_detail->setConversation(selected());
}

void LibraryView::analyze(const ChatDatabase::Conversation& conversation)
{
    if (m_host)
        return; // one sheet at a time
    m_analyze->reset();
    // A copy is kept, as the reference belongs to the caller and the sheet stays open after this
    // returns.
    m_analyzing = conversation;
    // The run's task owns its copy of the conversation; the model lives as long as this view.
    AnalyzeSheet::Run run = [model = m_analyze, conversation] { return model->analyze(conversation); };
    auto* sheet = new AnalyzeSheet(
        conversation.displayName, conversation.messageCount, std::move(run), *m_analyze, m_onShowReads, true,
        [this] { closeSheet(); }, [this](const QString& jobId) { finishSheet(jobId); });
    m_host
        = VitrelUI::SheetHost::present(this, sheet, AnalyzeSheet::preferredSheetSize(), [sheet] { sheet->cancel(); });
}

AnalyzeSheet* LibraryView::sheet() const
{
    return m_host ? qobject_cast<AnalyzeSheet*>(m_host->content()) : nullptr;
}

void LibraryView::closeSheet()
{
    // m_host is cleared at once although the sheet is deleted later, so sheet() returns null
    // straight away and a second call finds nothing to close.
    m_analyzing.reset();
    // The sheet calls this from its own buttons: it goes once control is back in the event loop,
    // and taking its content away is what ends the host.
    if (VitrelUI::SheetHost* host = std::exchange(m_host, nullptr)) {
        if (QWidget* content = host->content())
            content->deleteLater();
    }
}

void LibraryView::finishSheet(const QString& jobId)
{
    // The sheet is closed first, so the callback meets a view with no sheet open. Deferred
    // deletion keeps the sheet, and a job id it may own, alive during the call.
    closeSheet();
    if (m_onFinished)
        m_onFinished(jobId);
}

bool LibraryView::isBannerShown() const
{
    // This turns false as soon as the banner starts to leave, while it may still be folding up on
    // screen.
    return m_bannerShown;
}

QString LibraryView::bannerText() const
{
    return m_bannerText->text();
}

void LibraryView::refreshBanner()
{
    const bool show = m_model && m_model->justGranted() && !m_model->conversations().isEmpty();
    // The text is set again even when the banner is already up, so its count follows a library
    // that is still changing.
    if (show) {
        m_bannerText->setText(QStringLiteral("The Messages copy in your home folder opened — ")
            + QLocale().toString(qint64(m_model->conversations().size()))
            + QStringLiteral(" conversations found on this computer. Nothing has been uploaded."));
    }
    // Without this return, each change in the model would restart the 12 seconds of a banner
    // already shown.
    if (show == m_bannerShown)
        return;
    m_bannerShown = show;
    if (show) {
        // It arrives at once; only its leaving is animated.
        m_bannerExit.stop();
        m_banner->setMaximumHeight(QWIDGETSIZE_MAX);
        static_cast<QGraphicsOpacityEffect*>(m_banner->graphicsEffect())->setOpacity(1);
        m_banner->show();
        // A banner prepared while the view is hidden does not use up its time; showEvent() starts
        // the timer instead.
        if (isVisible())
            m_bannerTimer.start();
    } else {
        m_bannerTimer.stop();
        slideBannerAway();
    }
}

void LibraryView::slideBannerAway()
{
    // With the view off screen there is no one to see the folding, so the banner is hidden
    // directly.
    if (!isVisible()) {
        m_banner->hide();
        return;
    }
    m_bannerExit.start();
}

void LibraryView::dismissBanner()
{
    m_bannerTimer.stop();
    // The banner is not touched here: it leaves when the model reports that justGranted() no
    // longer holds.
    if (m_model)
        m_model->acknowledgeGrant();
}

void LibraryView::bannerTimedOut()
{
    dismissBanner();
}

void LibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A timer already running is left alone, so restoring a minimised window does not extend the
    // banner's time.
    if (isBannerShown() && !m_bannerTimer.isActive())
        m_bannerTimer.start();
}

// A spontaneous hide comes from the window system, as when the window is minimised; the banner
// then stays and its timer runs on.
void LibraryView::hideEvent(QHideEvent* event)
{
    // Leaving the screen counts as having seen the banner.
    if (isBannerShown() && !event->spontaneous())
        dismissBanner();
    QWidget::hideEvent(event);
}

} // namespace qv
