#include "ui/reading/ReportChatPanel.h"

#include "core/analysis/GoalText.h"
#include "core/util/Detached.h"
#include "core/util/Settings.h"
#include "ui/design/ChipFlowLayout.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/FieldBackdrop.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/LazyRows.h"
#include "ui/design/Plate.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/RowButton.h"
#include "ui/design/Spinner.h"
#include "ui/design/SymbolView.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/reading/ReadingText.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

namespace qv {

namespace {

using namespace Vitrel;
namespace W = DossierWidgets;
using Body = ReportChatModel::Turn::Body;

constexpr double turnTextSize = 13.5;
// What a turn adds around its texts, for the height of a turn not made yet: the question's indent and
// the bubble's padding, a text's own margin, a plate's footer line and a notice's padding.
constexpr int questionIndent = 60;
constexpr QSize bubbleMargins(26, 18);
constexpr double textMargin = 0;
constexpr double footerHeight = 14;
constexpr double notePadding = 18;
constexpr int turnSpacing = 14;

ReadingText* turnText(const QString& text, const QColor& color = Palette::textShell)
{
    auto* view = ReadingText::plain(text, Typography::body(turnTextSize), color, 4);
    view->setObjectName(QStringLiteral("turnText"));
    return view;
}

// A plate's text spans the plate inside its padding: the chat's width less the padding on each side.
int plateTextWidth(int columnWidth)
{
    return std::max(1, columnWidth - 2 * int(std::lround(Space::plateTight)));
}

// The user's question: accent-tinted, sized to its text up to the width it is given.
class Bubble : public QWidget
{
public:
    explicit Bubble(const QString& question)
        : m_text(ReadingText::plain(question, Typography::body(turnTextSize), Palette::textShell))
        , m_natural(QFontMetricsF(Typography::body(turnTextSize)).horizontalAdvance(question))
    {
        setObjectName(QStringLiteral("bubble"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(bubbleMargins.width() / 2, bubbleMargins.height() / 2, bubbleMargins.width() / 2,
            bubbleMargins.height() / 2);
        layout->addWidget(m_text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    ReadingText* text() const { return m_text; }

    QSize sizeHint() const override
    {
        const int width = int(std::ceil(m_natural)) + 2 + bubbleMargins.width();
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(48, 0); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return m_text->heightForWidth(std::max(1, width - bubbleMargins.width())) + bubbleMargins.height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VitrelPaint::fillAndStrokeInside(p, QRectF(rect()), Radius::control, Palette::accentSoft,
            withOpacity(Palette::accent, 0.22), Metrics::hairline);
    }

private:
    ReadingText* m_text;
    double m_natural;
};

// The composer's field card: the surface-high card of the design with the field inset in it, the
// field painting the card's colour under itself so that its caret repaints nothing else. Its edge takes
// the field chrome's focused colour while the field has the keyboard.
class FieldCard : public QWidget
{
public:
    explicit FieldCard(QLineEdit* field)
        : m_field(field)
    {
        VitrelUI::FieldBackdrop::install(field, Palette::surfaceHigh);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->addWidget(field, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor edge = m_field->hasFocus() ? VitrelUI::FieldChrome::focusedBorder() : Palette::stroke;
        VitrelPaint::fillAndStrokeInside(
            p, QRectF(rect()), Radius::control, Palette::surfaceHigh, edge, Metrics::hairline);
    }

private:
    QLineEdit* m_field;
};

// How tall `text` stands at `width` in the face of `metrics`, `extra` added to each line, from its
// length and the face's average letter: a guess for a turn not made yet, close enough for the
// scroll bar, that costs nothing like laying the text out. Line feeds each begin a line.
double guessedTextHeight(const QString& text, const QFontMetricsF& metrics, double width, double extra = 0)
{
    const double perLine = std::max(1.0, std::floor(width / std::max(1.0, metrics.averageCharWidth())));
    const double lines = std::max(1.0, std::ceil(double(text.size()) / perLine)) + double(text.count(u'\n'));
    return lines * (metrics.lineSpacing() + extra);
}

QWidget* smallSpinner()
{
    auto* spinner = new VitrelUI::Spinner(Palette::textTertiary);
    spinner->setFixedSize(14, 14);
    return spinner;
}

} // namespace

void ReportChatPanel::setPageWidth(double width)
{
    m_width = width;
    m_columnWidth = int(std::max(0.0, std::floor(std::min(width, widestPanel))));
    if (m_turns) {
        // The texts first: the new width reaches the turns as the chat takes it, and they are then
        // measured again as they stand at it, which is all the measuring what their texts do as they
        // are held to it needs.
        m_holding = true;
        for (int index = 0; index < m_turns->count(); ++index)
            if (QWidget* view = m_turns->cell(index))
                holdTexts(*view);
        m_holding = false;
        // A chat not on screen is not laid out: its turns are made at the new width all the same.
        m_turns->resize(m_columnWidth, m_turns->height());
    }
    m_body->setFixedWidth(m_columnWidth);
}

ReportChatPanel::ReportChatPanel(ReportChatModel& model, QString jobId, double width, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_jobId(std::move(jobId))
{
    setObjectName(QStringLiteral("chatPanel"));
    // The host may frame the panel wider; the chat keeps its own width at the leading edge.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("chatBody"));
    setPageWidth(width);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_body);
    outer->addStretch(1);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);

    auto* header = W::stack(10);
    header->setObjectName(QStringLiteral("header"));
    W::add(header, new VitrelUI::TickedLabel(QStringLiteral("Chat with your chat history")));
    W::add(header,
        W::text(QStringLiteral("Ask this conversation anything."),
            Typography::tracked(Typography::display(30), Typography::displayTracking(30)), Palette::textShell));
    auto* introText = W::text(QString::fromUtf8(intro), Typography::body(Typography::proseSm), Palette::readingCopy, 4);
    introText->setMaximumWidth(int(Metrics::measure));
    W::add(header, W::placed(introText));
    m_column->addWidget(header);

    m_conversation = W::stack(turnSpacing);
    m_conversation->setObjectName(QStringLiteral("conversation"));
    m_conversationLayout = static_cast<QVBoxLayout*>(m_conversation->layout());
    m_turns = new VitrelUI::LazyRows(
        0, turnSpacing, [this](size_t index) { return makeTurn(index); },
        [this](size_t index, int width) {
            return m_model && qsizetype(index) < m_model->turns().size()
                ? estimatedHeight(m_model->turns().at(qsizetype(index)), width)
                : 0;
        });
    m_turns->setObjectName(QStringLiteral("turns"));
    // A turn's texts say when they grow; nothing else changes its height at one width.
    m_turns->measureWhenTold();
    // A turn holds nothing of the user's that is lost when it is made again.
    m_turns->releaseFarCells(0);
    // Turns made before the chat is first laid out are measured at the width they are shown at.
    m_turns->resize(m_columnWidth, 0);
    m_turns->hide();
    m_conversationLayout->addWidget(m_turns);
    m_column->addWidget(m_conversation);
    m_column->addWidget(composer());
    m_column->addStretch(1);

    connect(m_model, &ReportChatModel::turnsChanged, this, &ReportChatPanel::showTurns);
    connect(m_model, &ReportChatModel::suggestionsChanged, this, &ReportChatPanel::showBlocks);
    connect(m_model, &ReportChatModel::isAnsweringChanged, this, &ReportChatPanel::showBlocks);
    connect(m_model, &ReportChatModel::draftChanged, this, &ReportChatPanel::followDraft);
    connect(m_model, &ReportChatModel::canSendChanged, this,
        [this] { m_ask->setActionEnabled(m_model && m_model->canSend()); });
    showTurns();
    followDraft();
    m_built = true;
}

QString ReportChatPanel::capped(const QString& draft, int limit)
{
    return GoalText::clamped(draft, limit);
}

QString ReportChatPanel::rejectedLine(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" sentence") : QStringLiteral(" sentences"))
        + QStringLiteral(" left out for not matching the numbers");
}

QString ReportChatPanel::citationLine(const QList<AskAnswer::Claim::Citation>& citations)
{
    QStringList labels;
    for (const AskAnswer::Claim::Citation& citation : citations) {
        if (citation.summary)
            labels.append(*citation.summary);
        else if (citation.id)
            labels.append(*citation.id);
    }
    return labels.join(QStringLiteral("  ·  "));
}

bool ReportChatPanel::showsReadingRow() const
{
    return m_after && m_after->objectName() == QLatin1String("readingRow");
}

void ReportChatPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_focused) {
        m_focused = true;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

void ReportChatPanel::send()
{
    if (!m_model || !m_model->canSend())
        return;
    detached(m_model->send(m_jobId));
}

void ReportChatPanel::ask(const QString& question)
{
    if (m_model)
        detached(m_model->ask(question, m_jobId));
}

// The field and the model's draft say the same; a draft longer than the limit is cut back to it,
// with the cursor kept where it was (or at the new end).
void ReportChatPanel::followDraft()
{
    if (!m_model)
        return;
    const QString draft = m_model->draft();
    if (const QString kept = capped(draft); kept != draft) {
        m_model->setDraft(kept);
        return;
    }
    if (m_field->text() != draft) {
        const int cursor = m_field->cursorPosition();
        m_field->setText(draft);
        m_field->setCursorPosition(std::min(cursor, int(draft.size())));
    }
    m_ask->setActionEnabled(m_model->canSend());
}

// Whether the field has the window's keyboard and shows in the page's scroll area. A page that grows
// above it then keeps it in view, so the next question is never typed out of sight; a reader who
// scrolled away from it stays where they are.
bool ReportChatPanel::fieldShows() const
{
    if (!isVisible() || m_field->window()->focusWidget() != m_field)
        return false;
    const QWidget* card = m_field->parentWidget();
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget()) {
            const QRect shown(card->mapTo(scroll->viewport(), QPoint()), card->size());
            return shown.intersects(scroll->viewport()->rect());
        }
    return false;
}

// Now, and while the turns near the screen are made and measured over the next turns of the event loop,
// until the user scrolls or the keyboard leaves the field.
void ReportChatPanel::keepFieldInView()
{
    VitrelUI::FocusMark::keepInView(m_field, m_field->parentWidget());
}

void ReportChatPanel::showTurns()
{
    if (!m_model)
        return;
    const bool keepField = fieldShows();
    const QList<ReportChatModel::Turn>& turns = m_model->turns();
    // A turn never changes once added: a chat that grew leaves the views it made as they are. A chat
    // begun again (cleared) lets its turns leave.
    if (const qsizetype known = m_turns->count();
        known > 0 && (turns.size() < known || turns[known - 1].id != m_lastKnown)) {
        for (QWidget* view : m_turns->takeCells())
            leave(view);
    }
    const size_t from = size_t(m_turns->count());
    const size_t end = size_t(turns.size());
    m_turns->append(end - from);
    m_turns->setVisible(end > 0);
    // New turns are made at once where the made turns reach them: the reader is at the end of the
    // chat, or it is short (before the panel is shown, its first few turns). Elsewhere they stand as
    // space until a scroll brings them near.
    size_t made = from;
    if (from == 0 || m_turns->cell(int(from) - 1))
        made = isVisible() ? end : std::min(end, from + size_t(std::max(0, madeAtOnce - m_turns->builtCount())));
    m_turns->makeNow(from, made);
    for (size_t index = from; index < made; ++index) {
        QWidget* view = m_turns->cell(int(index));
        if (m_built && isVisible() && fades(view))
            fadeIn(view);
    }
    m_lastKnown = turns.isEmpty() ? QUuid() : turns.last().id;
    showBlocks();
    if (keepField)
        keepFieldInView();
}

qsizetype ReportChatPanel::firstMadeTurn() const
{
    for (int index = 0; index < m_turns->count(); ++index)
        if (m_turns->cell(index))
            return index;
    return 0;
}

QList<QWidget*> ReportChatPanel::madeTurns() const
{
    QList<QWidget*> views;
    for (int index = int(firstMadeTurn()); m_turns->cell(index); ++index)
        views.append(m_turns->cell(index));
    return views;
}

int ReportChatPanel::turnsMeasured() const
{
    return m_turns->measuredCount();
}

QWidget* ReportChatPanel::makeTurn(size_t index)
{
    if (!m_model || qsizetype(index) >= m_model->turns().size())
        return new QWidget;
    QWidget* view = turnView(m_model->turns().at(qsizetype(index)));
    holdTexts(*view);
    // Measured once made, and again only when one of its texts has grown.
    for (ReadingText* text : view->findChildren<ReadingText*>())
        connect(text, &ReadingText::grown, m_turns, [this, view] {
            if (!m_holding)
                m_turns->remeasure(view);
        });
    return view;
}

// A plate's text is held to the one width it is shown at (each width a layout tries would lay all of
// it out again), and its height there follows it as it is laid out.
void ReportChatPanel::holdTexts(QWidget& view) const
{
    const int width = plateTextWidth(m_columnWidth);
    for (ReadingText* text : view.findChildren<ReadingText*>(QStringLiteral("turnText")))
        if (text->width() != width || text->sizePolicy().hasHeightForWidth())
            text->holdToWidth(width);
}

void ReportChatPanel::showBlocks()
{
    if (!m_model)
        return;
    const bool keepField = fieldShows();
    for (QWidget** block : {&m_before, &m_after}) {
        if (*block) {
            m_column->removeWidget(*block);
            (*block)->hide();
            (*block)->deleteLater();
            *block = nullptr;
        }
    }
    const bool hasTurns = !m_model->turns().isEmpty();
    const bool hasSuggestions = !m_model->suggestions().isEmpty();
    m_conversation->setVisible(hasTurns || !m_leaving.isEmpty());
    m_suggestionsTitle.clear();
    if (!hasTurns && hasSuggestions) {
        m_suggestionsTitle = QStringLiteral("Try one");
        m_before = suggestions(m_suggestionsTitle);
    }
    if (m_model->isAnswering()) {
        m_after = readingRow();
    } else if (hasTurns && hasSuggestions) {
        m_suggestionsTitle = QStringLiteral("Ask next");
        m_after = suggestions(m_suggestionsTitle);
    }
    // Header, block 2 (suggestions or the conversation), block 3, composer.
    if (m_before)
        m_column->insertWidget(1, m_before);
    if (m_after)
        m_column->insertWidget(m_column->indexOf(m_conversation) + 1, m_after);
    // Made after the window, a block would be read after the composer below it.
    for (QWidget* block : {m_before, m_after})
        VitrelUI::ReadingOrder::place(block);
    m_ask->setActionEnabled(m_model->canSend());
    // On screen, the blocks and turns are shown where they now stand in this turn of the event loop:
    // a block added is shown now rather than on the next turn, and the page is laid out at once
    // rather than a level a turn, so no block stands over a turn that grew, nor is shown a turn late.
    if (isVisible()) {
        for (QWidget* block : {m_before, m_after})
            if (block)
                block->show();
        VitrelUI::LazyGrid::layOutAbove(*m_conversation);
    }
    if (keepField)
        keepFieldInView();
}

int ReportChatPanel::estimatedHeight(const ReportChatModel::Turn& turn, int width) const
{
    static const QFontMetricsF prose(Typography::body(turnTextSize));
    static const QFontMetricsF small(Typography::body(10.5));
    static const QFontMetricsF mono(Typography::mono(10.5));
    static const QFontMetricsF note(Typography::body(Typography::proseSm));
    const Body& body = turn.body;
    const double plate = 2 * Space::plateTight;
    const double inPlate = width - plate;
    double height = 0;
    switch (body.kind) {
    case Body::Kind::question:
        height = guessedTextHeight(body.text, prose, width - questionIndent - bubbleMargins.width())
            + bubbleMargins.height() + 2 * textMargin;
        break;
    case Body::Kind::measured:
        height = plate + footerHeight;
        for (const AskAnswer::Claim& claim : body.answer.claims) {
            height += 11 + guessedTextHeight(claim.text, prose, inPlate, 4) + 2 * textMargin;
            if (!claim.citations.isEmpty())
                height += 4 + guessedTextHeight(citationLine(claim.citations), mono, inPlate);
        }
        break;
    case Body::Kind::discussed:
        height = plate + guessedTextHeight(body.reply.response, prose, inPlate, 4) + 2 * textMargin + 9 + footerHeight;
        if (body.reply.limitations && !body.reply.limitations->isEmpty()) {
            height += 9 - 3;
            for (const QString& limitation : *body.reply.limitations)
                height += 3 + guessedTextHeight(limitation, small, inPlate);
        }
        break;
    case Body::Kind::notice:
        height = 2 * notePadding + guessedTextHeight(body.text, note, width - 2 * notePadding);
        break;
    }
    return int(std::ceil(height));
}

QWidget* ReportChatPanel::turnView(const ReportChatModel::Turn& turn) const
{
    const Body& body = turn.body;
    switch (body.kind) {
    case Body::Kind::question: {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("question"));
        row->setAccessibleName(QStringLiteral("You asked: ") + body.text);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addSpacing(questionIndent);
        layout->addStretch(1);
        layout->addWidget(new Bubble(body.text));
        return row;
    }
    case Body::Kind::measured: {
        auto* content = W::stack(11);
        for (const AskAnswer::Claim& claim : body.answer.claims) {
            auto* block = W::stack(4);
            block->setObjectName(QStringLiteral("claim"));
            W::add(block, turnText(claim.text));
            if (const QString line = citationLine(claim.citations); !line.isEmpty()) {
                auto* citations = W::text(line, Typography::mono(10.5), Palette::textTertiary);
                citations->setObjectName(QStringLiteral("citations"));
                W::add(block, citations);
            }
            W::add(content, block);
        }
        auto* footer = W::row(10, true);
        footer->setObjectName(QStringLiteral("footer"));
        if (body.answer.verification && body.answer.verification->isVerified()) {
            auto* checked = W::row(5, true);
            checked->setObjectName(QStringLiteral("checked"));
            W::add(checked, new VitrelUI::SymbolView(QStringLiteral("checkmark.seal"), 10, Palette::cool, true));
            auto* label = new VitrelUI::TextLine(QStringLiteral("Checked against your report"));
            label->setTextFont(Typography::label(10.5, QFont::DemiBold));
            label->setColor(Palette::cool);
            W::add(checked, label);
            W::add(footer, checked);
        } else {
            W::add(footer, W::smallLabel(QStringLiteral("From your measurements")));
        }
        if (body.answer.rejected && *body.answer.rejected > 0)
            W::add(footer,
                W::text(rejectedLine(*body.answer.rejected), Typography::body(10.5), Palette::textQuaternary), 1);
        else
            W::layoutOf(footer)->addStretch(1);
        W::add(content, footer);
        auto* plate = new VitrelUI::Plate(content, Palette::surface, false, std::nullopt, Space::plateTight);
        plate->setObjectName(QStringLiteral("measured"));
        return plate;
    }
    case Body::Kind::discussed: {
        auto* content = W::stack(9);
        W::add(content, turnText(body.reply.response));
        W::add(content, W::smallLabel(QStringLiteral("From your report as a whole")));
        if (body.reply.limitations && !body.reply.limitations->isEmpty()) {
            auto* limits = W::stack(3);
            limits->setObjectName(QStringLiteral("limitations"));
            for (const QString& limitation : *body.reply.limitations)
                W::add(limits, W::text(limitation, Typography::body(10.5), Palette::textQuaternary));
            W::add(content, limits);
        }
        auto* plate = new VitrelUI::Plate(content, Palette::surface, false, std::nullopt, Space::plateTight);
        plate->setObjectName(QStringLiteral("discussed"));
        return plate;
    }
    case Body::Kind::notice: {
        auto* note = new VitrelUI::EmptyNote(body.text);
        note->setObjectName(QStringLiteral("notice"));
        return note;
    }
    }
    return new QWidget;
}

QWidget* ReportChatPanel::suggestions(const QString& title)
{
    auto* block = W::stack(8);
    block->setObjectName(QStringLiteral("suggestions"));
    W::add(block, W::smallLabel(title));
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("chips"));
    auto* flow = new ChipFlowLayout(chips, 7);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& suggestion : m_model->suggestions()) {
        auto* chip = new VitrelUI::RowButton(suggestion, VitrelUI::RowButton::Kind::Quiet);
        chip->setEnabled(!m_model->isAnswering());
        connect(chip, &QAbstractButton::clicked, this, [this, suggestion] { ask(suggestion); });
        flow->addWidget(chip);
    }
    W::add(block, chips);
    return block;
}

QWidget* ReportChatPanel::readingRow()
{
    auto* row = W::row(8, true);
    row->setObjectName(QStringLiteral("readingRow"));
    W::add(row, smallSpinner());
    auto* label = new VitrelUI::TextLine(QStringLiteral("Reading your report…"));
    label->setTextFont(Typography::body(12.5));
    label->setColor(Palette::textTertiary);
    W::add(row, label);
    W::layoutOf(row)->addStretch(1);
    return row;
}

QWidget* ReportChatPanel::composer()
{
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("composerField"));
    m_field->setPlaceholderText(QStringLiteral("Ask about this conversation"));
    m_field->setFrame(false);
    m_field->setFont(Typography::body(turnTextSize));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Palette::textShell);
    palette.setColor(QPalette::PlaceholderText, Palette::textTertiary);
    m_field->setPalette(palette);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_model)
            m_model->setDraft(text);
        // Typing brings the field back into view, wherever the page was scrolled.
        VitrelUI::FocusMark::showInScrollAreas(m_field->parentWidget());
    });
    connect(m_field, &QLineEdit::returnPressed, this, &ReportChatPanel::send);

    m_ask = new VitrelUI::PrimaryButton(QStringLiteral("Ask"));
    m_ask->setObjectName(QStringLiteral("askButton"));
    m_ask->setFixedWidth(96);
    connect(m_ask, &QAbstractButton::clicked, this, &ReportChatPanel::send);

    // The field and the button stand as one bar: both take the taller one's height, the field's text
    // centred in its card.
    auto* card = new FieldCard(m_field);
    const int height = std::max(card->sizeHint().height(), m_ask->sizeHint().height());
    card->setFixedHeight(height);
    m_ask->setFixedHeight(height);

    auto* row = W::row(9, true);
    row->setObjectName(QStringLiteral("composer"));
    W::add(row, card, 1);
    W::add(row, m_ask);
    return row;
}

bool ReportChatPanel::fades(QWidget* turn) const
{
    // A turn whose text is still being laid out is long.
    const auto texts = turn->findChildren<ReadingText*>(QStringLiteral("turnText"));
    if (std::any_of(texts.begin(), texts.end(), [](ReadingText* text) { return !text->isLaidOut(); }))
        return false;
    // A turn not yet laid out is measured at the chat's width, as its layout will.
    const int height = turn->isVisible() ? turn->height()
        : turn->hasHeightForWidth()      ? turn->heightForWidth(m_body->width())
                                         : turn->sizeHint().height();
    return height <= fadedTurnHeight;
}

// Turns arrive and leave with the same motion: the arrive spring, or a short fade when motion is reduced.
SpringAnimation* ReportChatPanel::fade(QWidget* widget, double from, double to)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* animation = new SpringAnimation(effect);
    animation->setMotion(Motion::arrive(Settings::shared().reduceMotion()));
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant& value) { effect->setOpacity(std::clamp(value.toDouble(), 0.0, 1.0)); });
    return animation;
}

// A turn taken out of the conversation (the chat was cleared) fades out, then goes. It is taken out
// of the list of turns, which begins again below it, and stands where the list began.
void ReportChatPanel::leave(QWidget* widget)
{
    if (!m_built || !isVisible() || !fades(widget)) {
        widget->hide();
        widget->deleteLater();
        return;
    }
    double from = 1;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        from = effect->opacity();
    m_conversationLayout->insertWidget(m_conversationLayout->indexOf(m_turns), widget);
    widget->show();
    SpringAnimation* animation = fade(widget, from, 0);
    animation->setObjectName(QStringLiteral("turnFadeOut"));
    m_leaving.append(widget);
    connect(animation, &QVariantAnimation::finished, this, [this, gone = QPointer<QWidget>(widget)] {
        m_leaving.removeAll(gone);
        if (gone) {
            m_conversationLayout->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        m_leaving.removeAll(nullptr);
        if (m_model && m_model->turns().isEmpty() && m_leaving.isEmpty())
            m_conversation->hide();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ReportChatPanel::fadeIn(QWidget* widget)
{
    SpringAnimation* animation = fade(widget, 0, 1);
    animation->setObjectName(QStringLiteral("turnFadeIn"));
    // Once in, the turn paints without the effect again.
    connect(animation, &QVariantAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace qv
