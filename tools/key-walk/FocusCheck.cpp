#include "FocusCheck.h"

#include "ui/design/ReadingOrder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace qv::keywalk {

const QString outOfReadingOrder = QStringLiteral("out of reading order");
const QString focusLost = QStringLiteral("focus lost after a press");
const QString defaultMissed = QStringLiteral("default action not where the focus is");
const QString unreachedOneWay = QStringLiteral("unreached one way");

namespace {

// How many presses a chain may take beyond twice its controls before it is called endless.
constexpr int chainSlack = 8;
constexpr int chainMostPresses = 400;
// How often a screen may change under the check before it is left unchecked.
constexpr int interruptionsMost = 4;
// How far round a control its chrome may reach (a field's frame, a card's ring) and still be its own.
constexpr int chromeReach = 32;
constexpr int chromeLevels = 2;
// A focus mark may come in with an animation: a focus that changed no pixel at once is looked at
// again once its picture holds still, looked at this often and at most this many times.
constexpr int settleStepMs = 20;
constexpr int settleMostSteps = 25;

QString className(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (name.startsWith(QLatin1String("qv::")))
        name = name.mid(4);
    return name;
}

QString oneLine(QString text, int most = 40)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.remove(QLatin1Char('&'));
    return text.size() > most ? text.left(most - 1) + QChar(0x2026) : text;
}

// A composite control whose parts take the focus for it.
const QWidget* compositeOwner(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up)
            || qobject_cast<const QAbstractItemView*>(up))
            return up;
    return nullptr;
}

// Shown to a mouse: visible, not faded out, not passed through by the pointer.
bool usable(const QWidget* widget)
{
    if (!widget->isVisible() || !widget->isEnabled() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    for (const QWidget* up = widget; up; up = up->isWindow() ? nullptr : up->parentWidget()) {
        if (up->testAttribute(Qt::WA_TransparentForMouseEvents))
            return false;
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(up->graphicsEffect());
            fade && fade->isEnabled() && fade->opacity() < 0.05)
            return false;
    }
    return true;
}

bool isTextInput(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    return qobject_cast<const QLineEdit*>(widget) != nullptr;
}

// The card a field is inset in, holding no other control: the card draws the field's focused edge
// (a composer's), however far it reaches round the field. Null when the field has no such card.
QWidget* cardOf(QWidget* control)
{
    QWidget* card = control->parentWidget();
    if (!isTextInput(control) || !card || card->isWindow())
        return nullptr;
    for (QWidget* other : card->findChildren<QWidget*>())
        if (other != control && !control->isAncestorOf(other) && (other->focusPolicy() & Qt::TabFocus)
            && other->isVisibleTo(card))
            return nullptr;
    return card;
}

// The widget whose picture shows the control's focus: the control, or the chrome it sits in when
// that is little bigger than it (a field's frame) or is the field's own card.
QWidget* chromeOf(QWidget* control)
{
    // A field's chrome may hold a search glass, a clear button and a hint beside it: it reaches further
    // sideways than round a button.
    const int sideways = isTextInput(control) ? std::max(chromeReach, control->width()) : chromeReach;
    QWidget* owner = control;
    for (int level = 0; level < chromeLevels; ++level) {
        QWidget* up = owner->parentWidget();
        if (!up || up->isWindow() || up->width() > control->width() + sideways
            || up->height() > control->height() + chromeReach)
            break;
        owner = up;
    }
    if (owner == control)
        if (QWidget* card = cardOf(control))
            return card;
    return owner;
}

// Whether no part of `control` lies within every widget that holds it: scrolled or clipped away. A
// view's own rectangle is covered by its viewport, so what covers it from inside does not count.
bool clippedAway(const QWidget* control)
{
    const QWidget* window = control->window();
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    for (const QWidget* up = control->parentWidget(); up && !shown.isEmpty(); up = up->parentWidget()) {
        shown &= up == window ? window->rect() : QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        if (up == window)
            break;
    }
    return shown.isEmpty();
}

// Whether a stop the walk met has gone or been hidden since, besides the one it just left (a row a
// page makes again as Tab leaves it): the screen made a part of itself again under the walk (its data
// came in), and the chain it walks is no longer the one it began on. Rows of a lazy list, which go as
// the page moves on, are not `firm`.
bool rebuiltUnder(const QList<QPointer<QWidget>>& stops, const QList<bool>& firm)
{
    for (qsizetype at = 0; at + 1 < stops.size(); ++at)
        if (firm.value(at) && (!stops.at(at) || !stops.at(at)->isVisible()))
            return true;
    return false;
}

bool inLazyList(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
        if (up->inherits("qv::VitrelUI::LazyGrid"))
            return true;
    return false;
}

QString keyName(Qt::Key key)
{
    return key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
}

// Every signal an object has of its own (a button's pressed, clicked and toggled, a plate's activated(),
// and what a subclass adds), not those every widget has; and which of them fired since last asked.
class OwnSignals
{
public:
    explicit OwnSignals(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = QWidget::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            m_spies.push_back(std::make_unique<QSignalSpy>(object, method));
            m_names << QString::fromLatin1(method.name()) + QStringLiteral("()");
        }
    }

    QStringList take()
    {
        QStringList list;
        for (std::size_t i = 0; i < m_spies.size(); ++i) {
            if (!m_spies[i]->isEmpty())
                list << m_names.at(qsizetype(i));
            m_spies[i]->clear();
        }
        list.removeDuplicates();
        return list;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

// What a click did where the keys did nothing: the signals it emitted and what was shown before and after.
struct ClickAnswer
{
    QStringList emitted;
    QString before;
    QString after;

    bool didSomething() const { return !emitted.isEmpty() || after != before; }
};

// Clicks `widget` at `at` (its own coordinates) as a user does, through `window`, watching `spied` and
// `state`; nothing when something else lies over it there.
std::optional<ClickAnswer> clickAndCompare(QWidget* window, QWidget* widget, QPoint at, OwnSignals& spied,
    const std::function<QString()>& state, const std::function<void()>& beforeKey)
{
    const QPoint point = widget->mapTo(window, at);
    QWidget* under = window->childAt(point);
    if (under != widget && !widget->isAncestorOf(under))
        return std::nullopt;
    spied.take();
    ClickAnswer answer;
    answer.before = state();
    if (beforeKey)
        beforeKey();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();
    answer.emitted = spied.take();
    answer.after = state();
    return answer;
}

} // namespace

QString FocusFinding::line() const
{
    return screen + QStringLiteral(" | ") + control + QStringLiteral(" | ") + kind
        + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

FocusReport& FocusReport::shared()
{
    static FocusReport report;
    return report;
}

void FocusReport::chainDone(const QString& screen, const FocusCounts& counts)
{
    m_chained.insert(screen);
    FocusCounts& kept = m_counts[screen];
    const int keyChecked = kept.keyChecked;
    const int keyClick = kept.keyClick;
    const int outOfOrder = kept.outOfOrder;
    const int oneWay = kept.oneWay;
    const FocusCounts walked = kept;
    kept = counts;
    kept.keyChecked += keyChecked;
    kept.keyClick += keyClick;
    kept.outOfOrder = outOfOrder;
    kept.oneWay = oneWay;
    // What the walk counts between chain checks: presses, their focus, keys on painted places, defaults.
    kept.paintedKey = walked.paintedKey;
    kept.paintedOpened = walked.paintedOpened;
    kept.pressed = walked.pressed;
    kept.lost = walked.lost;
    kept.defaultMissed = walked.defaultMissed;
}

int FocusReport::interrupted(const QString& screen, const QString& control)
{
    ++m_interruptions[screen];
    return ++m_interruptedAt[screen + QLatin1Char('\t') + control];
}

int FocusReport::interruptions(const QString& screen) const
{
    return m_interruptions.value(screen);
}

bool FocusReport::add(const FocusFinding& finding)
{
    const QString key = finding.screen + QLatin1Char('\t') + finding.control + QLatin1Char('\t') + finding.kind;
    if (m_seen.contains(key))
        return false;
    m_seen.insert(key);
    m_findings.append(finding);
    // Found by the walk round the chain or by reading the chain as it stands at any later step.
    if (finding.kind == outOfReadingOrder)
        ++m_counts[finding.screen].outOfOrder;
    // A check given up or walked again later may meet the control both ways: what it met counts.
    else if (finding.kind == unreachedOneWay)
        ++m_counts[finding.screen].oneWay;
    else if (finding.kind == focusLost)
        ++m_counts[finding.screen].lost;
    else if (finding.kind == defaultMissed)
        ++m_counts[finding.screen].defaultMissed;
    const QString line = finding.line();
    if (m_print) {
        std::printf("key-walk: focus: %s\n", qPrintable(line));
        std::fflush(stdout);
    }
    if (!m_path.isEmpty()) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            file.write(line.toUtf8() + '\n');
    }
    return true;
}

QString FocusReport::table() const
{
    struct Column
    {
        const char* name;
        int FocusCounts::*count;
    };
    static const Column columns[] = {{"controls", &FocusCounts::controls}, {"reached", &FocusCounts::reached},
        {"unreached", &FocusCounts::unreached}, {"one-way", &FocusCounts::oneWay},
        {"invisible", &FocusCounts::invisible}, {"traps", &FocusCounts::traps}, {"order", &FocusCounts::outOfOrder},
        {"keys-checked", &FocusCounts::keyChecked}, {"key!=click", &FocusCounts::keyClick},
        {"painted", &FocusCounts::painted}, {"p-reached", &FocusCounts::paintedReached},
        {"p-key!=click", &FocusCounts::paintedKey}, {"p-key-opened", &FocusCounts::paintedOpened},
        {"presses", &FocusCounts::pressed}, {"lost", &FocusCounts::lost}, {"default!", &FocusCounts::defaultMissed}};
    int width = 6;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        width = std::max(width, int(it.key().size()));
    auto row = [&](const QString& name, const FocusCounts* counts) {
        QString line = QStringLiteral("%1 ").arg(name, -width);
        for (const Column& column : columns) {
            const int size = std::max(5, int(qstrlen(column.name)));
            line += QLatin1Char(' ')
                + (counts ? QStringLiteral("%1").arg(counts->*column.count, size)
                          : QStringLiteral("%1").arg(QString::fromLatin1(column.name), size));
        }
        return line;
    };
    QStringList lines {row(QStringLiteral("screen"), nullptr)};
    FocusCounts total;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        lines << row(it.key(), &it.value());
        for (const Column& column : columns)
            total.*column.count += it.value().*column.count;
    }
    lines << row(QStringLiteral("all %1 screens").arg(m_counts.size()), &total);
    return lines.join(QLatin1Char('\n'));
}

bool FocusCheck::isControl(const QWidget* widget)
{
    if (widget->isWindow() || compositeOwner(widget))
        return false;
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget) || isTextInput(widget))
        return true;
    if (qobject_cast<const QAbstractSlider*>(widget))
        return !qobject_cast<const QScrollBar*>(widget);
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->textFormat() != Qt::PlainText && label->text().contains(QLatin1String("<a "));
    // A text view, a page that scrolls or a plain container is no control, even where it takes focus.
    if (qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QAbstractSlider*>(widget))
        return false;
    const QString name = className(widget);
    if (name == QLatin1String("QWidget") || name == QLatin1String("QFrame") || name == QLatin1String("QStackedWidget"))
        return false;
    // The application's own controls: they take focus from Tab, or show the pointer they may be clicked.
    if (widget->focusPolicy() & Qt::TabFocus)
        return true;
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

QList<QWidget*> FocusCheck::controls(QWidget* window)
{
    QList<QWidget*> found;
    if (!window)
        return found;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->window() == window && isControl(widget) && usable(widget))
            found << widget;
    return found;
}

QWidget* FocusCheck::controlOf(QWidget* focus, const QList<QWidget*>& controls)
{
    if (!focus)
        return nullptr;
    for (QWidget* up = focus; up && !up->isWindow(); up = up->parentWidget())
        if (controls.contains(up))
            return up;
    for (QWidget* control : controls) {
        QWidget* proxy = control->focusProxy();
        while (proxy && proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy == focus)
            return control;
    }
    return nullptr;
}

QString FocusCheck::describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->placeholderText();
    QString result = className(widget);
    if (!widget->objectName().isEmpty())
        result += QStringLiteral(" #") + widget->objectName();
    if (!text.trimmed().isEmpty())
        result += QStringLiteral(" \"") + oneLine(text.trimmed()) + QLatin1Char('"');
    if (!widget->accessibleName().isEmpty() && widget->accessibleName() != text)
        result += QStringLiteral(" [") + oneLine(widget->accessibleName()) + QLatin1Char(']');
    return result;
}

QString FocusCheck::identity(QWidget* control, const QList<QWidget*>& controls)
{
    const QString described = describe(control);
    int ordinal = 0;
    for (QWidget* other : controls) {
        if (other == control)
            break;
        if (describe(other) == described)
            ++ordinal;
    }
    return ordinal ? described + QStringLiteral(" (%1)").arg(ordinal + 1) : described;
}

QImage FocusCheck::picture(QWidget* control)
{
    // A row a page rebuilds may go while the check still holds it: what is gone has no picture.
    if (!control)
        return {};
    QWidget* owner = chromeOf(control);
    QImage image = owner->grab().toImage();
    // A field's caret blinks inside its text area: only the frame and the chrome round it say where
    // the focus is.
    QList<QWidget*> inputs;
    if (isTextInput(control))
        inputs << control;
    for (QWidget* part : control->findChildren<QWidget*>())
        if (isTextInput(part) && part->isVisible())
            inputs << part;
    if (!inputs.isEmpty()) {
        QPainter painter(&image);
        for (QWidget* input : inputs) {
            QRect area(input->mapTo(owner, QPoint(0, 0)), input->size());
            int frame = 0;
            if (auto* edit = qobject_cast<QLineEdit*>(input); edit && edit->hasFrame())
                frame = 1;
            if (auto* scroll = qobject_cast<QFrame*>(input); scroll && !qobject_cast<QLineEdit*>(input))
                frame = scroll->frameWidth();
            area.adjust(frame, frame, -frame, -frame);
            painter.fillRect(area, Qt::black);
        }
    }
    return image;
}

bool FocusCheck::focusShows(QWidget*, const QImage& focused, const QImage& unfocused)
{
    return focused.size() != unfocused.size() || focused != unfocused;
}

int FocusCheck::checkReadingOrder(QWidget* window, const QList<QPointer<QWidget>>& stops,
    const QMap<QWidget*, QString>& names,
    const std::function<void(const QString&, const QString&, const QString&)>& finding)
{
    const QList<QWidget*> reading = VitrelUI::ReadingOrder::controls(window);
    QList<QWidget*> met;
    std::vector<qsizetype> read;
    for (const QPointer<QWidget>& stop : stops) {
        if (!stop || met.contains(stop.data()))
            continue;
        qsizetype index = reading.indexOf(stop.data());
        for (qsizetype i = 0; index < 0 && i < reading.size(); ++i)
            if (stop->isAncestorOf(reading.at(i)))
                index = i;
        if (index < 0)
            continue;
        met << stop.data();
        read.push_back(index);
    }
    if (read.size() < 2)
        return 0;
    // The chain goes round: it is read from the stop a reader meets first.
    const auto first = std::min_element(read.begin(), read.end()) - read.begin();
    std::rotate(read.begin(), read.begin() + first, read.end());
    std::rotate(met.begin(), met.begin() + first, met.end());
    // The longest run of stops in reading order stands; every other stop is out of it.
    const size_t n = read.size();
    std::vector<size_t> tails;
    std::vector<qsizetype> before(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), read[i], [&read](size_t tail, qsizetype value) { return read[tail] < value; });
        if (at != tails.begin())
            before[i] = qsizetype(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> inOrder(n, false);
    for (qsizetype i = tails.empty() ? -1 : qsizetype(tails.back()); i >= 0; i = before[size_t(i)])
        inOrder[size_t(i)] = true;
    int outOfOrder = 0;
    for (size_t i = 0; i < n; ++i) {
        if (inOrder[i])
            continue;
        ++outOfOrder;
        QWidget* stop = met.at(qsizetype(i));
        QWidget* from = met.at(qsizetype((i + n - 1) % n));
        QWidget* to = met.at(qsizetype((i + 1) % n));
        finding(names.value(stop, describe(stop)), outOfReadingOrder,
            QStringLiteral("Tab comes to it from %1 and goes on to %2")
                .arg(names.value(from, describe(from)), names.value(to, describe(to))));
    }
    return outOfOrder;
}

int FocusCheck::checkChainAsItStands(QWidget* window, const QString& screen)
{
    const QList<QWidget*> found = controls(window);
    QMap<QWidget*, QString> names;
    for (QWidget* control : found)
        names.insert(control, identity(control, found));
    // The stops Tab would make from the window round, as the toolkit picks them.
    QList<QPointer<QWidget>> stops;
    qsizetype links = window->findChildren<QWidget*>().size() + 1;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window && links-- > 0;
         widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() || !widget->isVisibleTo(window)
            || widget->window() != window)
            continue;
        if (QWidget* control = controlOf(widget, found))
            stops << control;
    }
    FocusReport& report = FocusReport::shared();
    return checkReadingOrder(window, stops, names, [&](const QString& control, const QString& kind, const QString&) {
        report.add(
            {screen, control, kind, QStringLiteral("the chain as it stands puts it out of the order it is read in")});
    });
}

bool FocusCheck::checkChains(QWidget* window, const QString& screen, const std::function<void()>& beforeKey,
    const std::function<bool()>& stillThere)
{
    FocusReport& report = FocusReport::shared();
    QPointer<QWidget> guard(window);
    QWindow* handle = window->windowHandle();
    if (!handle)
        return false;
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    QWidget* const modal = QApplication::activeModalWidget();
    QWidget* const popup = QApplication::activePopupWidget();

    const QList<QWidget*> found = controls(window);
    QList<QPointer<QWidget>> all;
    for (QWidget* control : found)
        all << control;
    QMap<QWidget*, QString> names;
    for (QWidget* control : found)
        names.insert(control, identity(control, found));
    auto live = [&all] {
        QList<QWidget*> list;
        for (const QPointer<QWidget>& control : all)
            if (control)
                list << control.data();
        return list;
    };

    FocusCounts counts;
    counts.controls = int(found.size());
    // A screen that holds no control (a popover's note, a sheet with nothing to build from) has no
    // chain to walk: the sheet keeps the keyboard itself, and Tab in a popover goes on in the window under it.
    if (found.isEmpty()) {
        report.chainDone(screen, counts);
        return true;
    }
    QSet<QWidget*> reachedForward;
    QSet<QWidget*> reachedBackward;
    // The same by name: a part the screen builds again under the check (its data came in) holds the
    // same controls for the user, made anew.
    QSet<QString> namedForward;
    QSet<QString> namedBackward;
    // Where Tab stopped, in order, to be read against the order a reader meets the controls.
    QList<QPointer<QWidget>> forwardStops;
    QSet<QWidget*> strayStops;
    QSet<QWidget*> outOfSight;
    // Every widget either key put the focus on.
    QSet<QWidget*> met;
    // The controls whose focus changed no pixel at once, and whether each was looked at again.
    QList<QPointer<QWidget>> unseen;
    // The controls whose pictures were compared as Tab left them; the stop a chain starts and ends on
    // is left before it is pictured, and is looked at afterwards with the others.
    QSet<QWidget*> compared;
    int traps = 0;
    // Grows with the controls the screen shows after the check began.
    int most = std::min(int(found.size()) * 2 + chainSlack, chainMostPresses);

    auto finding = [&](const QString& control, const QString& kind, const QString& detail) {
        report.add({screen, control, kind, detail});
    };
    // The screen changed under the check (counted by `FocusReport::interrupted`), not by its keys: the
    // check comes back later, and says the screen went unchecked once that has happened too often.
    auto givenUp = [&](const QString& at) {
        if (report.interruptions(screen) >= interruptionsMost) {
            finding(at, QStringLiteral("unchecked"),
                QStringLiteral("the screen changed under the check %1 times").arg(interruptionsMost));
            report.chainDone(screen, counts);
        }
        return false;
    };

    // The toolkit keeps the chain as links both ways; where a link forward is not the same link back,
    // Tab and Shift+Tab go different ways and one of them skips what the other meets.
    qsizetype links = window->findChildren<QWidget*>().size() + 1;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window && links-- > 0;
         widget = widget->nextInFocusChain())
        if (QWidget* next = widget->nextInFocusChain(); next && next->previousInFocusChain() != widget) {
            finding(describe(widget), QStringLiteral("broken chain"),
                QStringLiteral("its next stop is %1, whose stop before is %2")
                    .arg(describe(next), describe(next->previousInFocusChain())));
            ++traps;
            break;
        }

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        const bool forward = key == Qt::Key_Tab;
        QSet<QWidget*>& reached = forward ? reachedForward : reachedBackward;
        // Where the chain starts: the focus it finds, or its first stop. Rows a page builds as it scrolls
        // may go while Tab moves on, so what the chain keeps of its stops is guarded.
        QPointer<QWidget> start = QApplication::focusWidget();
        if (start
            && (start->window() != window || !(start->focusPolicy() & Qt::TabFocus) || !start->isVisible()
                || !start->isEnabled()))
            start = nullptr;
        QList<QPointer<QWidget>> stops;
        QString startName;
        if (start) {
            QWidget* control = controlOf(start, live());
            startName = control ? names.value(control, describe(control)) : describe(start);
        }
        QList<bool> firm;
        auto stopAt = [&stops](const QWidget* widget) {
            for (qsizetype at = 0; at < stops.size(); ++at)
                if (stops.at(at) && stops.at(at).data() == widget)
                    return at;
            return qsizetype(-1);
        };
        QPointer<QWidget> previous;
        QImage previousPicture;
        int nothing = 0;
        for (int press = 0; press < most; ++press) {
            if (beforeKey)
                beforeKey();
            QTest::keyClick(handle, key, forward ? Qt::NoModifier : Qt::ShiftModifier);
            // What the key posted (layouts, repaints) runs now, and is the key's own turn.
            QCoreApplication::processEvents();
            if (!guard || !guard->isVisible() || QApplication::activeModalWidget() != modal
                || QApplication::activePopupWidget() != popup || (!popup && QApplication::activeWindow() != window)
                || (stillThere && !stillThere()) || rebuiltUnder(stops, firm)) {
                // Something besides the key may change the screen while the check presses (a report window
                // done loading takes the activation, a sign-in answered meanwhile moves on): the check
                // gives up and comes back later. A screen that changes at the same stop again is the key's;
                // one that changes on the first press, left from no stop, moves on by itself (a stage of a
                // sheet that passes while the check begins).
                const QString at = previous ? names.value(previous.data(), describe(previous)) : QStringLiteral("-");
                const int times = report.interrupted(screen, at);
                if (times >= 2 && previous) {
                    finding(at, QStringLiteral("key changes the screen"),
                        keyName(key) + QStringLiteral(" opened or closed a window or sheet, %1 times").arg(times));
                    counts.traps += 1;
                    report.chainDone(screen, counts);
                    return false;
                }
                return givenUp(at);
            }
            QWidget* focus = QApplication::focusWidget();
            if (focus)
                met.insert(focus);
            // The control left behind: its picture now, without focus, against the one with it.
            if (previous && previous != focus && !previousPicture.isNull()) {
                compared.insert(previous.data());
                if (!focusShows(previous, previousPicture, picture(previous)) && !unseen.contains(previous))
                    unseen << previous;
            }
            previous = nullptr;
            previousPicture = QImage();
            if (focus && focus->window() != window) {
                finding(describe(focus), QStringLiteral("trap"),
                    keyName(key) + QStringLiteral(" leaves for another window (") + className(focus->window())
                        + QLatin1Char(')'));
                ++traps;
                break;
            }
            if (!focus || focus == window) {
                if (found.isEmpty())
                    break;
                if (++nothing > 1) {
                    break;
                }
                finding(QStringLiteral("nothing"), QStringLiteral("trap"),
                    keyName(key) + QStringLiteral(" puts the focus on no control"));
                ++traps;
                continue;
            }
            const QList<QWidget*> current = live();
            QWidget* control = controlOf(focus, current);
            // A control shown after the check began (a stage's footer fading in, a row built as the page
            // scrolled) is one of the screen's all the same.
            if (!control)
                for (QWidget* up = focus; up && up != window; up = up->parentWidget())
                    if (isControl(up) && usable(up)) {
                        control = up;
                        all << up;
                        most = std::min(most + 2, chainMostPresses);
                        names.insert(up, identity(up, current + QList<QWidget*> {up}));
                        break;
                    }
            // A control Shift+Tab meets that was not there as Tab went round (a sheet done loading between
            // the two): Tab was never given the chance to reach it, and the check comes back later. A
            // row a lazy list makes as the page moves is the list's, and stays the check's to judge.
            if (control && !forward && !found.contains(control) && !namedForward.contains(names.value(control))
                && !inLazyList(control)) {
                report.interrupted(screen, names.value(control));
                return givenUp(names.value(control));
            }
            if (control) {
                reached.insert(control);
                (forward ? namedForward : namedBackward).insert(names.value(control));
                if (forward)
                    forwardStops << control;
                previous = control;
                previousPicture = picture(control);
                // Tab brings what it reaches into view where a page scrolls; a stop clipped away whole
                // by what holds it shows the user nothing.
                if (clippedAway(control) && !outOfSight.contains(control)) {
                    outOfSight.insert(control);
                    ++counts.invisible;
                    finding(names.value(control, describe(control)), QStringLiteral("focus out of sight"),
                        keyName(key) + QStringLiteral(" stops on it while it is scrolled or clipped out of view"));
                }
            } else if (!strayStops.contains(focus)) {
                strayStops.insert(focus);
                finding(describe(focus), QStringLiteral("trap"),
                    keyName(key) + QStringLiteral(" stops on a widget that is no visible control"));
                ++traps;
            }
            // A lazy list lets the row the walk began on go once Tab is far from it, and makes it again
            // when Tab comes back: the same row to the user, known by its name.
            const QString focusName = control ? names.value(control, describe(control)) : describe(focus);
            if (!start && startName.isEmpty()) {
                start = focus;
                startName = focusName;
            } else if (focus == start.data() || (!start && focusName == startName)) {
                break;
            }
            if (const qsizetype first = stopAt(focus); first >= 0) {
                // The stop the chain began on went, and what was made in its place is known by another
                // name (a sheet's Cancel that became "Leave it running" once its job began): the chain
                // has changed under the check, which comes back later.
                if (!start || !start->isVisible()) {
                    report.interrupted(screen, startName);
                    return givenUp(startName);
                }
                QStringList cycle;
                for (qsizetype at = first; at < stops.size(); ++at)
                    if (QWidget* stop = stops.at(at))
                        cycle << names.value(stop, describe(stop));
                finding(start ? describe(start) : startName, QStringLiteral("trap"),
                    keyName(key)
                        + QStringLiteral(" goes round %1 stops and never comes back to it: %2")
                              .arg(cycle.size())
                              .arg(cycle.join(QStringLiteral(" > "))));
                ++traps;
                break;
            }
            stops << focus;
            firm << !inLazyList(focus);
            if (press == most - 1) {
                finding(start ? describe(start) : startName, QStringLiteral("trap"),
                    keyName(key) + QStringLiteral(" does not come back to it in %1 presses").arg(most));
                ++traps;
            }
        }
        if (forward && traps == 0)
            checkReadingOrder(window, forwardStops, names, finding);
    }

    for (QWidget* control : live())
        if ((reachedForward.contains(control) || reachedBackward.contains(control)) && !compared.contains(control)
            && !unseen.contains(control))
            unseen << control;

    // A focus mark may come in with an animation: what changed nothing at once is looked at again,
    // each picture once it holds still.
    auto settled = [](const QPointer<QWidget>& control) {
        if (!control)
            return QImage();
        QImage last = picture(control);
        for (int step = 0; step < settleMostSteps && control; ++step) {
            QTest::qWait(settleStepMs);
            if (!control)
                break;
            QImage now = picture(control);
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    };
    for (const QPointer<QWidget>& control : unseen) {
        if (!control || !guard || !control->isVisible() || outOfSight.contains(control.data()))
            continue;
        control->setFocus(Qt::TabFocusReason);
        const QImage focused = settled(control);
        if (!control || !guard)
            continue;
        if (beforeKey)
            beforeKey();
        QTest::keyClick(handle, Qt::Key_Tab);
        // The key may have taken the control away, and with it the focus.
        if (control && QApplication::focusWidget() == control.data())
            control->clearFocus();
        const QImage unfocused = settled(control);
        if (!control || !guard)
            continue;
        if (!focusShows(control, focused, unfocused)) {
            ++counts.invisible;
            finding(names.value(control.data(), describe(control)), QStringLiteral("invisible focus"),
                QStringLiteral("its focus changes no pixel of it or its chrome"));
        }
    }

    const QList<QWidget*> remaining = live();
    for (QWidget* control : remaining) {
        const bool forward = reachedForward.contains(control) || namedForward.contains(names.value(control));
        const bool backward = reachedBackward.contains(control) || namedBackward.contains(names.value(control));
        if (forward || backward) {
            ++counts.reached;
            if (forward != backward)
                finding(names.value(control), unreachedOneWay,
                    forward ? QStringLiteral("reached by Tab, never by Shift+Tab")
                            : QStringLiteral("reached by Shift+Tab, never by Tab"));
            continue;
        }
        ++counts.unreached;
        const bool takesFocus = control->focusPolicy() & Qt::TabFocus;
        finding(names.value(control), QStringLiteral("unreached"),
            takesFocus ? QStringLiteral("neither Tab nor Shift+Tab reaches it")
                       : QStringLiteral("neither Tab nor Shift+Tab reaches it (it takes no focus from Tab)"));
    }
    counts.controls = int(remaining.size());
    counts.traps += traps;

    // The places the screen paints that answer a click: Tab reaches each, or the control standing for it.
    QMap<QString, bool>& painted = report.painted(screen);
    for (const probe::PaintedOpener& place : paintedControls(window)) {
        QWidget* stand = standIn(place.widget, place.at);
        QWidget* control = stand ? controlOf(stand, remaining) : nullptr;
        const bool reachedIt = stand
            && (met.contains(stand)
                || (control
                    && (reachedForward.contains(control) || reachedBackward.contains(control)
                        || namedForward.contains(names.value(control))
                        || namedBackward.contains(names.value(control)))));
        ++counts.painted;
        counts.paintedReached += reachedIt ? 1 : 0;
        painted.insert(place.key, reachedIt);
        if (!reachedIt)
            finding(place.label, QStringLiteral("painted control unreached"),
                stand ? QStringLiteral("Tab never reaches %1, which stands for it").arg(describe(stand))
                      : QStringLiteral("a click opens something here, and nothing here or round it takes Tab"));
    }
    report.chainDone(screen, counts);
    return true;
}

FocusCheck::KeyComparison FocusCheck::compareKeys(QWidget* window, QAbstractButton* button,
    const std::function<QString()>& state, const std::function<void()>& beforeKey, QSet<QString>& done)
{
    KeyComparison result;
    QPointer<QWidget> windowGuard(window);
    QPointer<QAbstractButton> guard(button);
    QWindow* handle = window->windowHandle();
    if (!handle)
        return result;

    OwnSignals spied(button);
    auto emitted = [&spied] { return spied.take(); };

    struct Key
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    static const Key keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier}, {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier}};
    QStringList idle;
    for (const Key& key : keys) {
        const QString name = QString::fromLatin1(key.name);
        if (done.contains(name))
            continue;
        if (!guard || !windowGuard)
            return result;
        // As Tab gives it, even where a click gave it the focus before: a control shows the focus the
        // keyboard gave, and only then does a key act for it.
        if (QApplication::focusWidget() == guard.data())
            guard->clearFocus();
        guard->setFocus(Qt::TabFocusReason);
        if (controlOf(QApplication::focusWidget(), {guard.data()}) != guard.data()) {
            // It takes no focus: the chain says so.
            result.complete = true;
            return result;
        }
        emitted();
        const QString before = state();
        if (beforeKey)
            beforeKey();
        QTest::keyClick(handle, key.key, key.modifiers);
        QCoreApplication::processEvents();
        // A press may close what holds the button and take it away: its spies keep what it emitted.
        const QStringList byKey = emitted();
        const QString after = state();
        done.insert(name);
        // A click that takes its button away at once (the screen it opens replaces what held it) goes
        // before the spies hear it, which come after the app's own: pressed() and the button gone say it.
        if (byKey.contains(QStringLiteral("clicked()")) || (!guard && byKey.contains(QStringLiteral("pressed()")))) {
            if (after != before || !guard)
                return result;
            continue;
        }
        if (after != before || !guard) {
            result.differs
                = name + QStringLiteral(" does not press it but leads from ") + before + QStringLiteral(" to ") + after;
            return result;
        }
        idle << (byKey.isEmpty()
                ? name
                : name + QStringLiteral(" (emits ") + byKey.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    result.complete = true;
    if (idle.isEmpty() || !guard || !windowGuard)
        return result;
    // A click where a user clicks: on the button's middle.
    const std::optional<ClickAnswer> click
        = clickAndCompare(window, guard.data(), guard->rect().center(), spied, state, beforeKey);
    if (!click || !click->didSomething())
        return result;
    result.differs = idle.join(QStringLiteral(", "))
        + (idle.size() > 1 ? QStringLiteral(" do nothing") : QStringLiteral(" does nothing"))
        + QStringLiteral("; a click emits ")
        + (click->emitted.isEmpty() ? QStringLiteral("nothing") : click->emitted.join(QStringLiteral(", ")));
    if (click->after != click->before)
        result.differs += QStringLiteral(" and leads from ") + click->before + QStringLiteral(" to ") + click->after;
    return result;
}

QList<probe::PaintedOpener> FocusCheck::paintedControls(QWidget* window)
{
    QList<probe::PaintedOpener> found = probe::PaintedOpeners::find(window);
    found.removeIf([](const probe::PaintedOpener& place) { return !place.widget || !usable(place.widget); });
    return found;
}

QWidget* FocusCheck::standIn(QWidget* widget, QPointF at)
{
    if (!widget)
        return nullptr;
    auto takesTab = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible(); };
    const QPoint point = at.toPoint();
    for (QWidget* part = widget->childAt(point); part && part != widget; part = part->parentWidget())
        if (takesTab(part))
            return part;
    if (takesTab(widget))
        return widget;
    QWidget* proxy = widget->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    if (proxy && takesTab(proxy))
        return proxy;
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (takesTab(up) && isControl(up))
            return up;
    return nullptr;
}

QList<QWidget*> FocusCheck::layers()
{
    QList<QWidget*> up;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qstrcmp(top->metaObject()->className(), "QTipLabel") == 0)
            continue;
        up << top;
        for (QWidget* widget : top->findChildren<QWidget*>())
            if (widget->inherits("qv::VitrelUI::CoverSheet") && widget->isVisible())
                up << widget;
    }
    return up;
}

QList<QWidget*> FocusCheck::tabStops(QWidget* layer)
{
    QList<QWidget*> stops;
    if (!layer)
        return stops;
    QWidget* window = layer->window();
    qsizetype links = window->findChildren<QWidget*>().size() + 1;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window && links-- > 0;
         widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible()
            && layer->isAncestorOf(widget) && usable(widget))
            stops << widget;
    return stops;
}

FocusCheck::KeyComparison FocusCheck::comparePaintedKeys(QWidget* window, const probe::PaintedOpener& place,
    const std::function<QString()>& state, const std::function<void()>& beforeKey)
{
    KeyComparison result;
    QPointer<QWidget> windowGuard(window);
    QPointer<QWidget> widget = place.widget;
    QWindow* handle = window->windowHandle();
    QPointer<QWidget> stand = standIn(widget, place.at);
    if (!handle || !widget || !stand) {
        result.complete = true;
        return result;
    }
    OwnSignals spied(widget.data());
    auto emitted = [&spied] { return spied.take(); };
    auto shown = [&] {
        QStringList up;
        for (QWidget* layer : layers())
            up << QString::number(quintptr(layer), 16);
        return state() + QLatin1Char('|') + up.join(QLatin1Char(','));
    };

    for (const auto& [name, key] : {std::pair {"Return", Qt::Key_Return}, std::pair {"Space", Qt::Key_Space}}) {
        if (!stand || !windowGuard)
            return result;
        if (QApplication::focusWidget() == stand.data())
            stand->clearFocus();
        stand->setFocus(Qt::TabFocusReason);
        emitted();
        const QString before = shown();
        if (beforeKey)
            beforeKey();
        QTest::keyClick(handle, key);
        QCoreApplication::processEvents();
        // Anything a key does here is the key opening the place: the walk comes back from it.
        if (!emitted().isEmpty() || shown() != before || !widget)
            return result;
        Q_UNUSED(name);
    }
    result.complete = true;
    if (!widget || !windowGuard)
        return result;
    const std::optional<ClickAnswer> click
        = clickAndCompare(window, widget.data(), place.at.toPoint(), spied, shown, beforeKey);
    if (!click || !click->didSomething())
        return result;
    result.differs = QStringLiteral("Return and Space on %1 do nothing; a click ").arg(describe(stand))
        + (click->emitted.isEmpty() ? QStringLiteral("opens something")
                                    : QStringLiteral("emits ") + click->emitted.join(QStringLiteral(", ")))
        + (click->after != click->before && !click->emitted.isEmpty() ? QStringLiteral(" and opens something")
                                                                      : QString());
    return result;
}

QAbstractButton* FocusCheck::defaultButton(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isDefault() && button->window() == window && usable(button))
            return button;
    return nullptr;
}

QString FocusCheck::checkDefault(QWidget* window, QAbstractButton* button, const std::function<void()>& beforeKey)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !button)
        return {};
    QPointer<QAbstractButton> guard(button);
    QPointer<QWidget> focus = QApplication::focusWidget();
    const QString at = focus ? describe(focus) : QStringLiteral("nothing");
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QSignalSpy pressed(button, &QAbstractButton::pressed);
    if (beforeKey)
        beforeKey();
    QTest::keyClick(handle, Qt::Key_Return);
    QCoreApplication::processEvents();
    // A press that takes the button away at once goes before the spies hear its click.
    if (!clicked.isEmpty() || (!guard && !pressed.isEmpty()))
        return {};
    return QStringLiteral("the focus is on %1, where Return does not press %2").arg(at, describe(guard));
}

} // namespace qv::keywalk
