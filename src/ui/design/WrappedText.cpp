#include "ui/design/WrappedText.h"

#include "ui/design/BreakRule.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/TextReflow.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace qv::VitrelUI {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// Beyond this many characters a text is wider than any natural width asked for (560 points) in every
// face the design uses; its natural width is measured on that start alone.
constexpr qsizetype naturalMeasured = 1024;
// A start this long is measured first: when it is already as wide as the widest natural width, the rest
// cannot change the hint, and a text that changes direction at every letter costs a shaped item a letter.
constexpr qsizetype naturalFirst = 128;
constexpr double widestNatural = 560;

// Heights found for a text at a width, kept across texts: a view made again with the same texts (a
// scene's column, a card drawn again on each step) asks them the same widths. Keyed by the text's
// two hashes and length, never the text itself, so what is kept holds no reply.
struct HeightKey
{
    size_t hash = 0;
    size_t check = 0;
    qsizetype length = 0;
    QString font;
    double lineSpacing = 0;
    int maximumLines = 0;
    int width = 0;
    bool operator==(const HeightKey&) const = default;
};

size_t qHash(const HeightKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.hash, key.length, key.font, key.width, key.maximumLines);
}

// How many heights are kept across texts: every text of a few screens at each width asked of them.
constexpr qsizetype sharedHeights = 2'048;

struct SharedHeights
{
    QHash<HeightKey, int> heights;
    QList<HeightKey> order;
};

SharedHeights& sharedHeightsStore()
{
    static SharedHeights store;
    return store;
}

// Whether the break rule changes `text`: a run it had to break, or a paragraph it cuts into pieces.
bool isRough(const QString& text)
{
    BreakRule::Run run;
    QList<qsizetype> inserted;
    QList<qsizetype> pieceEnds;
    BreakRule::laidOut(text, run, &inserted, &pieceEnds);
    return !inserted.isEmpty() || !pieceEnds.isEmpty();
}

} // namespace

WrappedText::WrappedText(
    const QString& text, const QFont& font, const QColor& color, double lineSpacing, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
    , lineSpacing_(lineSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    tail_.setFont(font_);
    QTextOption single;
    single.setWrapMode(QTextOption::NoWrap);
    tail_.setTextOption(single);
    tail_.setCacheEnabled(true);
    hashText();
    reset();
}

void WrappedText::hashText()
{
    hash_ = qHash(text_);
    check_ = qHash(text_, 0x9e3779b9);
    ++hashes_;
}

void WrappedText::reset()
{
    // A text held to a few lines is shaped when it is first laid out, and then only a start of it.
    shape(maximumLines_ > 0 ? 0 : text_.size());
    rough_ = text_.size() > measuredAtOnce && isRough(text_);
    tail_.clearLayout();
    shownLines_ = -1;
    laidWidth_ = -1;
    laidHeight_ = 0;
    heights_.clear();
    oneLineFrom_ = -1;
    oneLineHeight_ = 0;
    breaks_ = 0;
    natural_ = -1;
}

void WrappedText::shape(qsizetype length) const
{
    length = std::clamp<qsizetype>(length, 0, text_.size());
    // A cut never parts a surrogate pair.
    if (length > 0 && length < text_.size() && text_.at(length - 1).isHighSurrogate())
        ++length;
    inserted_.clear();
    BreakRule::Run run;
    QList<qsizetype> pieceEnds;
    QString laid = BreakRule::laidOut(length == text_.size() ? text_ : text_.left(length), run, &inserted_, &pieceEnds);
    pieces_.set(std::move(laid), std::move(pieceEnds), font_);
    shaped_ = length;
}

QString WrappedText::lineText(int index) const
{
    qsizetype piece = 0;
    const QTextLine line = pieces_.lineAt(index, &piece);
    return line.isValid() ? pieces_.layouts[size_t(piece)].text().mid(line.textStart(), line.textLength()) : QString();
}

void WrappedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    hashes_ = 0;
    hashText();
    reset();
    updateGeometry();
    update();
    followCut();
}

void WrappedText::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void WrappedText::setMaximumLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == maximumLines_)
        return;
    maximumLines_ = lines;
    reset();
    updateGeometry();
    update();
    followCut();
}

bool WrappedText::isCut() const
{
    if (maximumLines_ <= 0 || text_.isEmpty())
        return false;
    layOut(width());
    return shownLines_ >= 0;
}

void WrappedText::showWhole()
{
    if (maximumLines_ <= 0)
        return;
    maximumLines_ = 0;
    reset();
    // An opened card is something of the user's: a lazy list keeps it while it lives.
    LazyGrid::holdCellOf(this);
    updateGeometry();
    update();
    followCut();
    emit shownWhole();
}

QString WrappedText::shownText() const
{
    layOut(width());
    if (shownLines_ < 0)
        return text_;
    // The text as sent up to the "…": the spaces the break rule put in are not part of it.
    qsizetype piece = 0;
    const QTextLine last = pieces_.lineAt(shownLines_ - 1, &piece);
    const qsizetype kept = tail_.text().size() - ellipsis.size();
    const qsizetype laid = pieces_.starts[piece] + last.textStart() + kept;
    return text_.left(BreakRule::sentPosition(inserted_, laid)) + ellipsis;
}

QStringList WrappedText::lineTexts() const
{
    layOut(width());
    QStringList lines;
    const int count = pieces_.lineCount();
    for (int i = 0; i < count; ++i)
        lines << lineText(i);
    return lines;
}

double WrappedText::layOut(double width) const
{
    if (text_.isEmpty())
        return 0;
    if (width == laidWidth_)
        return laidHeight_;
    laidWidth_ = width;
    ++breaks_;
    if (maximumLines_ > 0) {
        laidHeight_ = layOutHeld(width);
        return laidHeight_;
    }
    laidHeight_ = pieces_.breakLines(std::max(1.0, width), lineSpacing_);
    return laidHeight_;
}

double WrappedText::layOutHeld(double width) const
{
    shownLines_ = -1;
    const double lineWidth = std::max(1.0, width);
    const QFontMetricsF metrics(font_);
    // The characters of the lines shown and one more, twice over for a text of narrow letters; a
    // start that still breaks into too few lines (letters narrower yet, or none at all) is doubled,
    // up to eight times the first guess, and what it holds is then shown as cut.
    const qsizetype perLine = qsizetype(std::ceil(lineWidth / std::max(1.0, metrics.averageCharWidth()))) + 1;
    const qsizetype guess = perLine * (maximumLines_ + 1) * 2;
    const qsizetype most = guess * 8;
    qsizetype wanted = guess;
    for (;;) {
        if (shaped_ < std::min(wanted, text_.size()))
            shape(wanted);
        // One line past those shown tells whether the text goes on.
        pieces_.breakLines(lineWidth, lineSpacing_, maximumLines_ + 1);
        const qsizetype shaped = shaped_;
        if (pieces_.lineCount() > maximumLines_ || shaped >= text_.size() || shaped >= most)
            break;
        wanted = shaped * 2;
    }
    const int lines = pieces_.lineCount();
    if (lines == 0)
        return 0;
    if (lines <= maximumLines_ && shaped_ >= text_.size()) {
        const QTextLine last = pieces_.lineAt(lines - 1);
        return last.y() + last.height();
    }

    // The last line shown keeps what fits before "…".
    shownLines_ = std::min(lines, maximumLines_);
    const QTextLine last = pieces_.lineAt(shownLines_ - 1);
    QString kept = lineText(shownLines_ - 1);
    const auto trim = [&kept] {
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);
    };
    trim();
    if (metrics.horizontalAdvance(kept + ellipsis) > lineWidth) {
        qsizetype fits = 0;
        qsizetype over = kept.size();
        while (over - fits > 1) {
            const qsizetype middle = (fits + over) / 2;
            if (metrics.horizontalAdvance(kept.left(middle) + ellipsis) <= lineWidth)
                fits = middle;
            else
                over = middle;
        }
        if (fits > 0 && kept.at(fits - 1).isHighSurrogate())
            --fits;
        kept.truncate(fits);
        trim();
    }
    tail_.setText(kept + ellipsis);
    tail_.beginLayout();
    QTextLine line = tail_.createLine();
    line.setLineWidth(lineWidth);
    line.setPosition(last.position());
    tail_.endLayout();
    return last.y() + last.height();
}

int WrappedText::keptHeight(int width) const
{
    if (oneLineFrom_ >= 0 && width >= oneLineFrom_)
        return oneLineHeight_;
    for (const auto& [w, h] : heights_)
        if (w == width)
            return h;
    const HeightKey key {hash_, check_, text_.size(), font_.key(), lineSpacing_, maximumLines_, width};
    SharedHeights& shared = sharedHeightsStore();
    if (const auto found = shared.heights.constFind(key); found != shared.heights.cend()) {
        if (heights_.size() >= keptHeights)
            heights_.removeFirst();
        heights_.append({width, *found});
        return *found;
    }
    return -1;
}

void WrappedText::keepHeight(int width, int height) const
{
    const HeightKey key {hash_, check_, text_.size(), font_.key(), lineSpacing_, maximumLines_, width};
    SharedHeights& shared = sharedHeightsStore();
    if (shared.order.size() >= sharedHeights)
        shared.heights.remove(shared.order.takeFirst());
    shared.heights.insert(key, height);
    shared.order.append(key);
    if (heights_.size() >= keptHeights)
        heights_.removeFirst();
    heights_.append({width, height});
    // The whole text on one line fits every wider line the same way.
    if (pieces_.lineCount() == 1 && shaped_ == text_.size() && shownLines_ < 0
        && (oneLineFrom_ < 0 || width < oneLineFrom_)) {
        oneLineFrom_ = width;
        oneLineHeight_ = height;
    }
}

int WrappedText::estimatedHeight(int width) const
{
    const QFontMetricsF metrics(font_);
    const double perLine = std::max(1.0, std::floor(std::max(1, width) / std::max(1.0, metrics.averageCharWidth())));
    double lines = std::max(1.0, std::ceil(double(text_.size()) / perLine));
    if (maximumLines_ > 0)
        lines = std::min(lines, double(maximumLines_));
    return int(std::ceil(lines * metrics.height() + (lines - 1) * lineSpacing_));
}

bool WrappedText::isEstimated() const
{
    return rough_ && keptHeight(width()) < 0;
}

int WrappedText::heightForWidth(int width) const
{
    if (const int kept = keptHeight(width); kept >= 0)
        return kept;
    if (rough_)
        return estimatedHeight(width);
    const int height = int(std::ceil(layOut(width)));
    keepHeight(width, height);
    return height;
}

QSize WrappedText::sizeHint() const
{
    // A rough text is far wider than any natural width asked for; measuring it would shape it.
    if (natural_ < 0) {
        const QFontMetricsF metrics(font_);
        if (rough_) {
            natural_ = metrics.averageCharWidth() * double(measuredAtOnce);
        } else {
            if (text_.size() > naturalFirst)
                natural_ = metrics.horizontalAdvance(text_.left(naturalFirst));
            if (natural_ < widestNatural)
                natural_ = metrics.horizontalAdvance(text_.size() > naturalMeasured ? text_.left(naturalMeasured) : text_);
        }
    }
    const int width = int(std::ceil(std::min(natural_ + 1, widestNatural)));
    return QSize(width, heightForWidth(width));
}

QSize WrappedText::minimumSizeHint() const
{
    return QSize(40, text_.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font_).height())));
}

void WrappedText::followCut()
{
    // A rough text says whether it is cut once it is painted.
    if (rough_ && laidWidth_ != width())
        return;
    if (isCut())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void WrappedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (maximumLines_ > 0)
        followCut();
}

void WrappedText::mousePressEvent(QMouseEvent* event)
{
    // A cut text takes the click that opens it; any other text leaves clicks to what holds it.
    if (event->button() == Qt::LeftButton && isCut())
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void WrappedText::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isCut() && rect().contains(event->position().toPoint())) {
        event->accept();
        showWhole();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void WrappedText::paintEvent(QPaintEvent* event)
{
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color_);
    if (rough_ && keptHeight(width()) < 0) {
        // Measured now that it shows: the layout moves what follows when the estimate was off.
        const int height = int(std::ceil(layOut(width())));
        keepHeight(width(), height);
        if (height != estimatedHeight(width()))
            updateGeometry();
        if (maximumLines_ > 0)
            followCut();
    }
    layOut(width());
    // Only the lines the paint uncovers, and a line's height more on each side for ink that stands
    // out of its line.
    const double margin = QFontMetricsF(font_).height();
    const QRectF uncovered = QRectF(event->rect()).adjusted(0, -margin, 0, margin);
    if (shownLines_ < 0) {
        pieces_.draw(p, QPointF(0, 0), uncovered);
        return;
    }
    const auto crosses = [&uncovered](const QTextLine& line) {
        return line.y() <= uncovered.bottom() && line.y() + line.height() >= uncovered.top();
    };
    for (int i = 0; i < shownLines_ - 1; ++i)
        if (const QTextLine line = pieces_.lineAt(i); crosses(line))
            line.draw(&p, QPointF(0, 0));
    tail_.draw(&p, QPointF(0, 0));
}

} // namespace qv::VitrelUI
