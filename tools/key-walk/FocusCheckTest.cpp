// The focus check on small windows that each hold one known fault (or none): what it counts and what it
// reports, with real Tab and Shift+Tab presses, offscreen.

#include "FocusCheck.h"
#include "FocusMove.h"
#include "TestRegistry.h"

#include "ui/design/ReadingOrder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace qv::keywalk;

namespace {

// A button that draws the same face whether it has the focus or not.
class FlatButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FlatButton(const QString& text, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(text);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(120, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 60, 90));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The same face with a ring while it has the focus.
class RingButton : public FlatButton
{
    Q_OBJECT

public:
    using FlatButton::FlatButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        FlatButton::paintEvent(event);
        if (hasFocus()) {
            QPainter painter(this);
            painter.setPen(QPen(Qt::cyan, 2));
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
};

// A button without a focus look that is taken away as the focus leaves it the second time Tab
// brought it there, as rows a page rebuilds while Tab moves on: the check looks at it again by then.
class VanishingButton : public FlatButton
{
    Q_OBJECT

public:
    using FlatButton::FlatButton;
    int tabs = 0;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        if (event->reason() == Qt::TabFocusReason)
            ++tabs;
        FlatButton::focusInEvent(event);
    }
};

// A search field's chrome: a glass and a hint beside the field, and an edge that turns cyan while the
// field has the focus.
class SearchChrome : public QWidget
{
    Q_OBJECT

public:
    SearchChrome()
    {
        setFixedHeight(32);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        auto* glass = new QLabel(QStringLiteral("?"));
        glass->setFixedWidth(30);
        row->addWidget(glass);
        auto* field = new QLineEdit;
        field->setFrame(false);
        field->setPlaceholderText(QStringLiteral("Search"));
        row->addWidget(field, 1);
        auto* hint = new QLabel(QStringLiteral("adds"));
        hint->setFixedWidth(40);
        row->addWidget(hint);
        connect(qApp, &QApplication::focusChanged, this, [this, field](QWidget*, QWidget* now) {
            focused_ = now == field;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(focused_ ? Qt::cyan : QColor(60, 60, 60), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    bool focused_ = false;
};

// A field inset in a card that reaches well round it, as a composer's is: the card's edge takes a
// colour of its own while the field has the focus, or never changes when `showsFocus` is false.
class FieldCard : public QWidget
{
public:
    explicit FieldCard(bool showsFocus)
        : showsFocus_(showsFocus)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 24, 12, 24);
        field_ = new QLineEdit;
        field_->setFrame(false);
        field_->setPlaceholderText(QStringLiteral("Ask"));
        layout->addWidget(field_);
        field_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(showsFocus_ && field_->hasFocus() ? Qt::cyan : QColor(60, 60, 60), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QLineEdit* field_ = nullptr;
    bool showsFocus_;
};

// Two plates painted in one widget, as a grid of thousands paints them: each answers a tooltip of its
// own and a click (on release) opens it. It may take Tab, and Return and Space may open the first.
class PlateGrid : public QWidget
{
    Q_OBJECT

public:
    PlateGrid(bool takesTab, bool opensByKey)
        : opensByKey_(opensByKey)
    {
        setFixedSize(200, 90);
        setFocusPolicy(takesTab ? Qt::StrongFocus : Qt::NoFocus);
    }

    static QRect plate(int index) { return QRect(10, 5 + index * 42, 180, 36); }

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int index = 0; index < 2; ++index) {
            painter.fillRect(plate(index), QColor(40, 60, 90));
            painter.setPen(Qt::white);
            painter.drawText(plate(index), Qt::AlignCenter, QStringLiteral("Plate %1").arg(index + 1));
        }
        if (hasFocus()) {
            painter.setPen(QPen(Qt::cyan, 2));
            painter.drawRect(plate(0));
        }
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            for (int index = 0; index < 2; ++index)
                if (plate(index).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), QStringLiteral("About plate %1").arg(index + 1), this);
                    return true;
                }
            event->ignore();
            return true;
        }
        return QWidget::event(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        for (int index = 0; index < 2; ++index)
            if (plate(index).contains(event->position().toPoint()))
                Q_EMIT activated(index);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (opensByKey_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space)) {
            Q_EMIT activated(0);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool opensByKey_;
};

enum class Fault {
    none,
    noFocus,
    invisible,
    invisibleFirst,
    eatsTab,
    strayStop,
    outOfSight,
    vanishes,
    searchChrome,
    fieldCard,
    plainFieldCard,
    madeLate,
    madeLatePlaced,
    rebuiltUnderCheck,
    arrivesBetweenPasses,
    startRenamed
};

// A button made after its window opened, put at `index` of `layout` (the end at -1), shown and put in the
// Tab chain where it is read, as the application places what it makes late.
RingButton* addLate(QBoxLayout* layout, int index, const QString& text)
{
    auto* button = new RingButton(text);
    layout->insertWidget(index, button);
    button->show();
    qv::VitrelUI::ReadingOrder::place(button);
    return button;
}

// Whether `now`, the focus just given, is Tab back on "First" after a walk round the window, the first
// time for `part` (marked with `once`).
bool backRoundFirstTime(QWidget* now, QWidget* part, const char* once)
{
    auto* first = qobject_cast<QAbstractButton*>(now);
    if (!first || first->text() != QLatin1String("First") || part->property(once).toBool()
        || !part->window()->property("walked").toBool())
        return false;
    part->setProperty(once, true);
    return true;
}

QWidget* makeWindow(Fault fault)
{
    auto* window = new QWidget;
    window->resize(320, 300);
    auto* layout = new QVBoxLayout(window);
    if (fault == Fault::invisibleFirst)
        layout->addWidget(new FlatButton(QStringLiteral("Unseen first")));
    layout->addWidget(new RingButton(QStringLiteral("First")));
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Name"));
    layout->addWidget(field);
    switch (fault) {
    case Fault::none:
        break;
    case Fault::noFocus: {
        auto* button = new RingButton(QStringLiteral("Mouse only"));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        break;
    }
    case Fault::invisible:
        layout->addWidget(new FlatButton(QStringLiteral("Unseen")));
        break;
    case Fault::invisibleFirst:
        break;
    case Fault::vanishes: {
        QPointer<VanishingButton> button = new VanishingButton(QStringLiteral("Rebuilt"));
        layout->addWidget(button);
        QObject::connect(qApp, &QApplication::focusChanged, window, [button](QWidget* old, QWidget*) {
            if (button && old == button.data() && button->tabs >= 2)
                delete button.data();
        });
        break;
    }
    case Fault::eatsTab:
        layout->addWidget(new QPlainTextEdit);
        break;
    case Fault::outOfSight: {
        // A holder that neither scrolls nor grows: its button lies beyond its edge.
        auto* holder = new QWidget;
        holder->setFixedSize(100, 30);
        auto* button = new RingButton(QStringLiteral("Beyond"), holder);
        button->move(0, 40);
        layout->addWidget(holder);
        break;
    }
    case Fault::searchChrome:
        layout->addWidget(new SearchChrome);
        break;
    case Fault::fieldCard:
    case Fault::plainFieldCard:
        layout->addWidget(new FieldCard(fault == Fault::fieldCard));
        break;
    case Fault::rebuiltUnderCheck: {
        // Its data comes in as Tab comes back round: the part is made again, the same control anew.
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new RingButton(QStringLiteral("Rebuilt")));
        layout->addWidget(holder);
        QObject::connect(qApp, &QApplication::focusChanged, holder, [holder, column](QWidget*, QWidget* now) {
            if (!backRoundFirstTime(now, holder, "rebuilt"))
                return;
            QLayoutItem* item = column->takeAt(0);
            delete item->widget();
            delete item;
            addLate(column, -1, QStringLiteral("Rebuilt"));
        });
        break;
    }
    case Fault::arrivesBetweenPasses: {
        // Its data comes in just as Tab comes back round, after the last stop was left: nothing Tab
        // met goes, a control is added behind it.
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        layout->insertWidget(1, holder);
        QObject::connect(qApp, &QApplication::focusChanged, holder, [holder, column](QWidget*, QWidget* now) {
            if (backRoundFirstTime(now, holder, "arrived"))
                addLate(column, -1, QStringLiteral("Arrived"));
        });
        break;
    }
    case Fault::startRenamed:
        // The button the chain begins on is made again under another name as Tab leaves it (a Cancel
        // that becomes "Leave it running"); that happens once.
        QObject::connect(qApp, &QApplication::focusChanged, window, [window, layout](QWidget* old, QWidget*) {
            auto* first = qobject_cast<QAbstractButton*>(old);
            if (!first || first->text() != QLatin1String("First") || window->property("renamed").toBool())
                return;
            window->setProperty("renamed", true);
            const int at = layout->indexOf(first);
            delete first;
            addLate(layout, at, QStringLiteral("Renamed"));
        });
        break;
    case Fault::madeLate:
    case Fault::madeLatePlaced:
        break;
    case Fault::strayStop: {
        auto* page = new QScrollArea;
        page->setWidget(new QWidget);
        layout->addWidget(page);
        break;
    }
    }
    layout->addWidget(new RingButton(QStringLiteral("Last")));
    return window;
}

// The shared report, quiet, writing its findings into `scratch`.
FocusReport& quietReport(const QTemporaryDir& scratch)
{
    FocusReport& report = FocusReport::shared();
    report.setPrinting(false);
    report.setFindingsPath(scratch.filePath(QStringLiteral("findings.md")));
    return report;
}

} // namespace

class FocusCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheFault_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("controls");
        QTest::addColumn<int>("unreached");
        QTest::addColumn<int>("invisible");
        QTest::addColumn<int>("traps");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<int>("outOfOrder");
        QTest::addColumn<int>("oneWay");

        QTest::newRow("every control reached and shown") << int(Fault::none) << 3 << 0 << 0 << 0 << QString() << 0 << 0;
        QTest::newRow("a button that takes no focus")
            << int(Fault::noFocus) << 4 << 1 << 0 << 0 << QStringLiteral("RingButton \"Mouse only\" | unreached") << 0
            << 0;
        QTest::newRow("a focus that changes no pixel")
            << int(Fault::invisible) << 4 << 0 << 1 << 0 << QStringLiteral("FlatButton \"Unseen\" | invisible focus")
            << 0 << 0;
        // Shift+Tab still leaves the field, so what lies after it is reached one way only; the toolkit's
        // plain text field shows its focus by its caret alone, which the check leaves out.
        QTest::newRow("a field that keeps Tab")
            << int(Fault::eatsTab) << 4 << 0 << 1 << 1 << QStringLiteral("| trap: Tab goes round 1 stops") << 0 << 2;
        QTest::newRow("a field that keeps Tab, seen from behind")
            << int(Fault::eatsTab) << 4 << 0 << 1 << 1
            << QStringLiteral("RingButton \"Last\" | unreached one way: reached by Shift+Tab, never by Tab") << 0 << 2;
        // The window gives its first control the focus as it opens: the chain starts and ends there.
        QTest::newRow("a focus that changes no pixel where the chain starts")
            << int(Fault::invisibleFirst) << 4 << 0 << 1 << 0
            << QStringLiteral("FlatButton \"Unseen first\" | invisible focus") << 0 << 0;
        QTest::newRow("a stop clipped out of view")
            << int(Fault::outOfSight) << 4 << 0 << 1 << 0
            << QStringLiteral("RingButton \"Beyond\" | focus out of sight") << 0 << 0;
        // Gone before it could be looked at again: it is neither counted nor reported.
        QTest::newRow("a stop taken away as Tab leaves it")
            << int(Fault::vanishes) << 3 << 0 << 0 << 0 << QString() << 0 << 0;
        // The edge round the field, the glass and the hint shows the focus.
        QTest::newRow("a search field whose chrome shows the focus")
            << int(Fault::searchChrome) << 4 << 0 << 0 << 0 << QString() << 0 << 0;
        // The card round the field draws its edge, however far the card reaches beyond the field.
        QTest::newRow("a field whose card shows the focus")
            << int(Fault::fieldCard) << 4 << 0 << 0 << 0 << QString() << 0 << 0;
        QTest::newRow("a field whose card shows nothing")
            << int(Fault::plainFieldCard) << 4 << 0 << 1 << 0 << QStringLiteral("QLineEdit \"Ask\" | invisible focus")
            << 0 << 0;
        QTest::newRow("a page that takes the focus")
            << int(Fault::strayStop) << 3 << 0 << 0 << 1
            << QStringLiteral("QScrollArea | trap: Tab stops on a widget that is no visible control") << 0 << 0;
        // Made after the window opened, a control joins the end of the chain wherever it stands.
        QTest::newRow("a control made after its window")
            << int(Fault::madeLate) << 4 << 0 << 0 << 0
            << QStringLiteral("RingButton \"Late\" | out of reading order: Tab comes to it from RingButton \"Last\" "
                              "and goes on to RingButton \"First\"")
            << 1 << 0;
        QTest::newRow("a control made after its window and put where it is read")
            << int(Fault::madeLatePlaced) << 4 << 0 << 0 << 0 << QString() << 0 << 0;
        // Given up the first time round, then walked whole: one control to the user, not one each way.
        QTest::newRow("a part made again under the check")
            << int(Fault::rebuiltUnderCheck) << 4 << 0 << 0 << 0 << QString() << 0 << 0;
        // Shift+Tab would meet it and Tab never had the chance: one-way to a check that stayed.
        QTest::newRow("a control that arrives as Tab comes back round")
            << int(Fault::arrivesBetweenPasses) << 4 << 0 << 0 << 0 << QString() << 0 << 0;
        // Tab goes round without it and never comes back to it: the chain changed, no trap of the screen's.
        QTest::newRow("the first stop made again under another name")
            << int(Fault::startRenamed) << 3 << 0 << 0 << 0 << QString() << 0 << 0;
    }

    void findsTheFault()
    {
        QFETCH(int, fault);
        QFETCH(int, controls);
        QFETCH(int, unreached);
        QFETCH(int, invisible);
        QFETCH(int, traps);
        QFETCH(QString, finding);
        QFETCH(int, outOfOrder);
        QFETCH(int, oneWay);

        QTemporaryDir scratch;
        const QString findings = scratch.filePath(QStringLiteral("findings.md"));
        FocusReport& report = quietReport(scratch);
        const QString screen = QString::fromLatin1(QTest::currentDataTag());

        std::unique_ptr<QWidget> window(makeWindow(Fault(fault)));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        if (Fault(fault) == Fault::madeLate || Fault(fault) == Fault::madeLatePlaced) {
            auto* late = new RingButton(QStringLiteral("Late"));
            static_cast<QVBoxLayout*>(window->layout())->insertWidget(1, late);
            late->show();
            if (Fault(fault) == Fault::madeLatePlaced)
                qv::VitrelUI::ReadingOrder::place(late);
        }
        window->findChildren<QAbstractButton*>().constFirst()->setFocus(Qt::ActiveWindowFocusReason);
        // The part made again waits until Tab has been round once.
        QObject::connect(qApp, &QApplication::focusChanged, window.get(), [&window](QWidget*, QWidget* now) {
            if (auto* last = qobject_cast<QAbstractButton*>(now); last && last->text() == QLatin1String("Last"))
                window->setProperty("walked", true);
        });
        // A part made again under the check makes it give up and come back: the walk tries later.
        if (Fault(fault) == Fault::rebuiltUnderCheck || Fault(fault) == Fault::arrivesBetweenPasses
            || Fault(fault) == Fault::startRenamed)
            QVERIFY(!FocusCheck::checkChains(window.get(), screen, {}));
        QVERIFY(FocusCheck::checkChains(window.get(), screen, {}));

        const FocusCounts counts = report.counts(screen);
        QCOMPARE(counts.controls, controls);
        QCOMPARE(counts.unreached, unreached);
        QCOMPARE(counts.reached, controls - unreached);
        QCOMPARE(counts.invisible, invisible);
        QCOMPARE(counts.traps, traps);
        QCOMPARE(counts.outOfOrder, outOfOrder);
        QCOMPARE(counts.oneWay, oneWay);
        QFile file(findings);
        const QString written = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (finding.isEmpty())
            QCOMPARE(written, QString());
        else
            QVERIFY2(written.contains(finding), qPrintable(written));
        QVERIFY(written.isEmpty() || written.startsWith(screen + QStringLiteral(" | ")));
    }

    // A stage that passes by itself as the check begins (the screen is gone after the first press, left
    // from no stop) is given up each time, never taken for a key that opens or closes something.
    void aScreenThatMovesOnByItselfIsNoTrap()
    {
        QTemporaryDir scratch;
        FocusReport& report = quietReport(scratch);
        const QString screen = QStringLiteral("a stage that passes");
        std::unique_ptr<QWidget> window(makeWindow(Fault::none));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        for (int round = 0; round < 3; ++round)
            QVERIFY(!FocusCheck::checkChains(window.get(), screen, {}, [] { return false; }));
        QCOMPARE(report.counts(screen).traps, 0);
    }

    // A screen whose data keeps coming in between Tab's round and Shift+Tab's is given up each time, and
    // after the fourth said to be unchecked, once.
    void aScreenThatNeverHoldsStillIsUnchecked()
    {
        QTemporaryDir scratch;
        FocusReport& report = quietReport(scratch);
        const QString screen = QStringLiteral("a screen that never holds still");
        std::unique_ptr<QWidget> window(makeWindow(Fault::none));
        auto* layout = static_cast<QVBoxLayout*>(window->layout());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        int arrived = 0;
        QObject::connect(qApp, &QApplication::focusChanged, window.get(), [&](QWidget* old, QWidget* now) {
            auto* last = qobject_cast<QAbstractButton*>(old);
            auto* first = qobject_cast<QAbstractButton*>(now);
            if (!last || !first || last->text() != QLatin1String("Last") || first->text() != QLatin1String("First"))
                return;
            addLate(layout, 1, QStringLiteral("Arrived %1").arg(++arrived));
        });
        for (int round = 0; round < 4; ++round) {
            QVERIFY(!report.chainChecked(screen));
            window->findChildren<QAbstractButton*>().constFirst()->setFocus(Qt::TabFocusReason);
            QVERIFY(!FocusCheck::checkChains(window.get(), screen, {}));
        }
        QVERIFY(report.chainChecked(screen));
        QFile file(scratch.filePath(QStringLiteral("findings.md")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QCOMPARE(written.count(QStringLiteral(" | unchecked: the screen changed under the check 4 times")), 1);
        QCOMPARE(report.counts(screen).traps, 0);
    }

    // A lazy list lets the row the check began on go once Tab is far from it and makes it again later:
    // Tab coming back to the row made again has come round, no trap.
    void aRowLetGoAndMadeAgainIsWhereTheChainBegan()
    {
        QTemporaryDir scratch;
        FocusReport& report = quietReport(scratch);
        const QString screen = QStringLiteral("a row made again");
        QList<QPointer<RingButton>> rows;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        for (int i = 0; i < 5; ++i)
            column->addWidget(rows.emplace_back(new RingButton(QStringLiteral("Row %1").arg(i))));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget*, QWidget* now) {
            if (now != rows.at(3).data() || !rows.at(0))
                return;
            delete rows.at(0).data();
            rows[0] = new RingButton(QStringLiteral("Row 0"));
            column->insertWidget(0, rows.at(0));
            rows.at(0)->show();
            qv::VitrelUI::ReadingOrder::place(rows.at(0));
        });
        rows.at(0)->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusCheck::checkChains(&window, screen, {}));
        QCOMPARE(report.counts(screen).traps, 0);
    }

    // Read without a key, link by link: a part made later, and the same part put where it is read.
    void readsTheChainAsItStands_data()
    {
        QTest::addColumn<bool>("placed");
        QTest::addColumn<int>("outOfOrder");
        QTest::newRow("made after its window") << false << 1;
        QTest::newRow("put where it is read") << true << 0;
    }

    void readsTheChainAsItStands()
    {
        QFETCH(bool, placed);
        QFETCH(int, outOfOrder);
        FocusReport& report = FocusReport::shared();
        report.setPrinting(false);
        report.setFindingsPath({});
        const QString screen = QStringLiteral("as it stands: ") + QString::fromLatin1(QTest::currentDataTag());
        std::unique_ptr<QWidget> window(makeWindow(Fault::none));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* late = new RingButton(QStringLiteral("Late"));
        static_cast<QVBoxLayout*>(window->layout())->insertWidget(1, late);
        late->show();
        if (placed)
            qv::VitrelUI::ReadingOrder::place(late);
        QCOMPARE(FocusCheck::checkChainAsItStands(window.get(), screen), outOfOrder);
        QCOMPARE(report.counts(screen).outOfOrder, outOfOrder);
    }

    void comparesKeysWithClick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("windowTakesReturn");
        QTest::addColumn<QString>("differs");
        QTest::addColumn<int>("keys");

        QTest::newRow("a push button that presses on every key")
            << QStringLiteral("auto default") << false << QString() << 3;
        QTest::newRow("a push button that presses only on Space")
            << QStringLiteral("plain") << false
            << QStringLiteral("Return, Enter do nothing; a click emits pressed(), released(), clicked()") << 3;
        QTest::newRow("a button of our own that presses only on Space")
            << QStringLiteral("own") << false
            << QStringLiteral("Return, Enter do nothing; a click emits pressed(), released(), clicked()") << 3;
        QTest::newRow("a window that takes Return for itself")
            << QStringLiteral("plain") << true
            << QStringLiteral("Return does not press it but leads from returns 0 to returns 1") << 1;
        // A close button: its press takes the button away with what held it, and the walk goes on from there.
        QTest::newRow("a button whose press takes it away") << QStringLiteral("goes") << false << QString() << 1;
        // The screen the press opens deletes the button before the check, which hears the button after
        // the app does, hears its click: the press is known by pressed() and the button gone.
        QTest::newRow("a button whose click takes it away at once")
            << QStringLiteral("goes at once") << false << QString() << 1;
    }

    void comparesKeysWithClick()
    {
        QFETCH(QString, button);
        QFETCH(bool, windowTakesReturn);
        QFETCH(QString, differs);
        QFETCH(int, keys);

        QWidget window;
        window.resize(200, 120);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit);
        QAbstractButton* pressed = nullptr;
        if (button == QLatin1String("own")) {
            pressed = new RingButton(QStringLiteral("Go"));
        } else {
            auto* push = new QPushButton(QStringLiteral("Go"));
            push->setAutoDefault(button != QLatin1String("plain"));
            pressed = push;
        }
        layout->addWidget(pressed);
        int returns = 0;
        if (windowTakesReturn)
            QObject::connect(new QShortcut(Qt::Key_Return, &window), &QShortcut::activated, [&returns] { ++returns; });
        int clicks = 0;
        QObject::connect(pressed, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        if (button == QLatin1String("goes"))
            QObject::connect(
                pressed, &QAbstractButton::clicked, &window, [pressed] { delete pressed; }, Qt::QueuedConnection);
        if (button == QLatin1String("goes at once"))
            QObject::connect(pressed, &QAbstractButton::clicked, &window, [pressed] { delete pressed; });
        QPointer<QAbstractButton> alive(pressed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);

        QSet<QString> done;
        const FocusCheck::KeyComparison compared = FocusCheck::compareKeys(
            &window, pressed,
            [&returns, &alive] { return QStringLiteral("returns %1%2").arg(returns).arg(alive ? "" : ", gone"); }, {},
            done);
        QCOMPARE(compared.differs, differs);
        // Where a key led elsewhere, the walk goes on from there and comes back for the other keys.
        QCOMPARE(compared.complete, keys == 3);
        QCOMPARE(done.size(), keys);
        QVERIFY(clicks >= 1 || windowTakesReturn);
    }

    // Plates painted in one widget are controls: Tab must reach them (the grid standing for them), and
    // Return or Space there must open what a click opens.
    void findsPaintedControls_data()
    {
        QTest::addColumn<bool>("takesTab");
        QTest::addColumn<bool>("opensByKey");
        QTest::addColumn<int>("reached");
        QTest::addColumn<QString>("finding");
        QTest::addColumn<QString>("differs");

        QTest::newRow("plates Tab never reaches")
            << false << false << 0
            << QStringLiteral("PlateGrid About plate 1 | painted control unreached: a click opens something here")
            << QString();
        QTest::newRow("plates reached and opened by key") << true << true << 2 << QString() << QString();
        QTest::newRow("plates reached that open only on a click")
            << true << false << 2 << QString()
            << QStringLiteral("Return and Space on PlateGrid do nothing; a click emits activated()");
    }

    void findsPaintedControls()
    {
        QFETCH(bool, takesTab);
        QFETCH(bool, opensByKey);
        QFETCH(int, reached);
        QFETCH(QString, finding);
        QFETCH(QString, differs);

        QTemporaryDir scratch;
        FocusReport& report = quietReport(scratch);
        const QString screen = QStringLiteral("painted: ") + QString::fromLatin1(QTest::currentDataTag());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new RingButton(QStringLiteral("First"));
        layout->addWidget(first);
        auto* grid = new PlateGrid(takesTab, opensByKey);
        layout->addWidget(grid);
        layout->addWidget(new RingButton(QStringLiteral("Last")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        first->setFocus(Qt::TabFocusReason);

        QVERIFY(FocusCheck::checkChains(&window, screen, {}));
        QCOMPARE(report.counts(screen).painted, 2);
        QCOMPARE(report.counts(screen).paintedReached, reached);
        QFile file(scratch.filePath(QStringLiteral("findings.md")));
        const QString written = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        if (finding.isEmpty())
            QVERIFY2(!written.contains(QStringLiteral("painted control unreached")), qPrintable(written));
        else
            QVERIFY2(written.contains(finding), qPrintable(written));

        // The second plate, through the grid that stands for it.
        const QList<qv::probe::PaintedOpener> places = FocusCheck::paintedControls(&window);
        QCOMPARE(places.size(), 2);
        QCOMPARE(FocusCheck::standIn(places.at(1).widget, places.at(1).at), takesTab ? grid : nullptr);
        QSignalSpy opened(grid, &PlateGrid::activated);
        const FocusCheck::KeyComparison compared
            = FocusCheck::comparePaintedKeys(&window, places.at(1), [] { return QString(); }, {});
        QCOMPARE(compared.differs, differs);
        QCOMPARE(opened.isEmpty(), !takesTab);
    }

    // Where the focus goes after a press: stays, goes into what opened (or what the press brought to the
    // front) and back to the opener when that closes; nowhere, far away, into a window nothing asked for
    // or elsewhere than the opener, it is lost.
    void followsTheFocusAfterAPress_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");

        QTest::newRow("a press that does nothing")
            << QStringLiteral("nothing") << int(FocusMove::Kind::stayed) << QString();
        QTest::newRow("a press that sends the focus far")
            << QStringLiteral("far") << int(FocusMove::Kind::lost)
            << QStringLiteral(
                   "the focus went 7 Tab stops away, from RingButton \"Jump\" to RingButton \"Far\" in QWidget");
        QTest::newRow("a press that takes the focus away")
            << QStringLiteral("nowhere") << int(FocusMove::Kind::lost) << QStringLiteral("nothing has the focus");
        QTest::newRow("a dialog that takes the focus")
            << QStringLiteral("open") << int(FocusMove::Kind::intoOpened) << QString();
        QTest::newRow("a window already open brought to the front")
            << QStringLiteral("to front") << int(FocusMove::Kind::intoOpened) << QString();
        QTest::newRow("a window that takes the keyboard unasked")
            << QStringLiteral("unasked") << int(FocusMove::Kind::lost)
            << QStringLiteral("the focus went to another window: RingButton \"Other\" in QWidget");
        QTest::newRow("a click that focuses the control clicked")
            << QStringLiteral("click far") << int(FocusMove::Kind::moved) << QString();
        QTest::newRow("a click on a control that takes the focus itself")
            << QStringLiteral("click far itself") << int(FocusMove::Kind::moved) << QString();
        QTest::newRow("a click that takes away what it clicked")
            << QStringLiteral("click gone") << int(FocusMove::Kind::moved) << QString();
        QTest::newRow("a click whose control sends the focus far")
            << QStringLiteral("click jump far") << int(FocusMove::Kind::lost)
            << QStringLiteral(
                   "the focus went 7 Tab stops away, from RingButton \"Jump\" to RingButton \"Far\" in QWidget");
        QTest::newRow("a dialog that leaves the focus behind")
            << QStringLiteral("open behind") << int(FocusMove::Kind::lost)
            << QStringLiteral("QDialog opened and the focus is on RingButton \"Open\" in QWidget");
        QTest::newRow("a close that gives the focus back to the opener")
            << QStringLiteral("close") << int(FocusMove::Kind::backToOpener) << QString();
        QTest::newRow("a close that loses the opener")
            << QStringLiteral("close lost") << int(FocusMove::Kind::lost)
            << QStringLiteral("what it opened closed and the focus is on RingButton \"Row 0\" in QWidget, not back on "
                              "RingButton \"Open\"");
    }

    void followsTheFocusAfterAPress()
    {
        QFETCH(QString, press);
        QFETCH(int, kind);
        QFETCH(QString, detail);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<RingButton*> rows;
        for (int i = 0; i < 4; ++i)
            layout->addWidget(rows.emplace_back(new RingButton(QStringLiteral("Row %1").arg(i))));
        auto* jump = new RingButton(QStringLiteral("Jump"));
        auto* open = new RingButton(QStringLiteral("Open"));
        layout->addWidget(jump);
        layout->addWidget(open);
        for (int i = 4; i < 9; ++i)
            layout->addWidget(rows.emplace_back(new RingButton(QStringLiteral("Row %1").arg(i))));
        auto* far = new RingButton(QStringLiteral("Far"));
        layout->addWidget(far);
        for (int i = 9; i < 12; ++i)
            layout->addWidget(rows.emplace_back(new RingButton(QStringLiteral("Row %1").arg(i))));
        window.resize(200, 640);

        QDialog dialog(&window);
        auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
        close->setDefault(true);
        QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
        QObject::connect(open, &QAbstractButton::clicked, &dialog, [&dialog] { dialog.show(); });
        // The window comes back to the front as the dialog goes, as a window manager brings it back.
        QObject::connect(&dialog, &QDialog::finished, &window, [&window, open, &press] {
            if (press == QLatin1String("close lost"))
                open->clearFocus();
            QApplication::setActiveWindow(&window);
        });
        // Another window, open behind: brought to the front as a window asked for again is, or taking
        // the keyboard by itself.
        QWidget other;
        auto* otherButton = new RingButton(QStringLiteral("Other"), &other);
        QObject::connect(jump, &QAbstractButton::clicked, &window, [far, jump, &other, &press] {
            if (press == QLatin1String("far") || press == QLatin1String("click jump far"))
                far->setFocus(Qt::OtherFocusReason);
            else if (press == QLatin1String("nowhere"))
                jump->clearFocus();
            else if (press == QLatin1String("to front")) {
                other.show();
                other.raise();
                other.activateWindow();
            } else if (press == QLatin1String("unasked"))
                other.activateWindow();
        });
        const bool elsewhere = press == QLatin1String("to front") || press == QLatin1String("unasked");
        if (elsewhere) {
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            otherButton->setFocus(Qt::TabFocusReason);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);

        FocusMove move;
        const bool opens = press.startsWith(QLatin1String("open")) || press.startsWith(QLatin1String("close"));
        QWidget* pressed = opens ? open : jump;
        pressed->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), pressed);
        FocusMove::Before before;
        if (press.startsWith(QLatin1String("click"))) {
            // A click lands on the innermost widget under the pointer: a mark inside the button.
            const bool gone = press == QLatin1String("click gone");
            RingButton* target = press.startsWith(QLatin1String("click far")) || gone ? far : jump;
            // A control that goes as it is pressed (a chip removed), the focus put on another.
            if (gone)
                QObject::connect(far, &QAbstractButton::clicked, far, [far, rows] {
                    rows.at(10)->setFocus(Qt::OtherFocusReason);
                    far->deleteLater();
                });
            // A control that a click leaves alone and that takes the focus itself as it is pressed.
            if (press == QLatin1String("click far itself")) {
                far->setFocusPolicy(Qt::TabFocus);
                QObject::connect(far, &QAbstractButton::clicked, far, [far] { far->setFocus(Qt::OtherFocusReason); });
            }
            auto* mark = new QLabel(QStringLiteral(">"), target);
            mark->setGeometry(4, 4, 16, 20);
            mark->show();
            const QPoint at = target->mapTo(&window, mark->geometry().center());
            QCOMPARE(window.childAt(at), mark);
            before = FocusMove::before(mark, {});
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            QTRY_COMPARE(QApplication::focusWidget(), gone ? rows.at(10) : far);
        } else {
            before = FocusMove::before(nullptr, {});
            QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        }
        if (opens)
            QTRY_VERIFY(dialog.isActiveWindow() && close->hasFocus());
        if (elsewhere)
            QTRY_VERIFY(other.isActiveWindow() && otherButton->hasFocus());
        // The window takes the keyboard back from what it opened.
        if (press == QLatin1String("open behind")) {
            QApplication::setActiveWindow(&window);
            QTRY_VERIFY(window.isActiveWindow());
        }
        QCoreApplication::processEvents();
        FocusMove::Verdict verdict = move.after(before, {});
        if (press.startsWith(QLatin1String("close"))) {
            QCOMPARE(verdict.kind, FocusMove::Kind::intoOpened);
            before = FocusMove::before(nullptr, {});
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!dialog.isVisible() && window.isActiveWindow());
            QCoreApplication::processEvents();
            verdict = move.after(before, {});
        }
        QCOMPARE(FocusMove::kindName(verdict.kind), FocusMove::kindName(FocusMove::Kind(kind)));
        QCOMPARE(verdict.detail, detail);
    }

    // A stage with a default action: Return must do it from where the stage put the focus.
    void findsWhereReturnMissesTheDefault_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("missed");

        QTest::newRow("on the default button") << QStringLiteral("button") << QString();
        QTest::newRow("in a field whose Return goes to the dialog") << QStringLiteral("field") << QString();
        QTest::newRow("in a text that keeps Return")
            << QStringLiteral("text")
            << QStringLiteral("the focus is on QPlainTextEdit, where Return does not press QPushButton \"Go on\"");
    }

    void findsWhereReturnMissesTheDefault()
    {
        QFETCH(QString, focus);
        QFETCH(QString, missed);

        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* field = new QLineEdit;
        auto* text = new QPlainTextEdit;
        auto* button = new QPushButton(QStringLiteral("Go on"));
        button->setDefault(true);
        layout->addWidget(field);
        layout->addWidget(text);
        layout->addWidget(button);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
        QWidget* focused = focus == QLatin1String("button") ? static_cast<QWidget*>(button)
            : focus == QLatin1String("field")               ? static_cast<QWidget*>(field)
                                                            : static_cast<QWidget*>(text);
        focused->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), focused);

        QCOMPARE(FocusCheck::defaultButton(&dialog), button);
        QCOMPARE(FocusCheck::checkDefault(&dialog, button, {}), missed);
    }
};

QV_TEST_CLASS(FocusCheckTest)
#include "FocusCheckTest.moc"
