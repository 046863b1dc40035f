#include "PaintedText.h"
#include "TestRegistry.h"

#include <QPainter>
#include <QTest>

using namespace qv::test;

namespace {

// Paints one line of text at a place of its own.
class Writer : public QWidget
{
public:
    Writer(QString text, QPoint at, QWidget* parent = nullptr)
        : QWidget(parent)
        , text_(std::move(text))
        , at_(at)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawText(at_, text_);
    }

private:
    QString text_;
    QPoint at_;
};

// Paints a small symbol and a shape across the whole widget.
class Marker : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPainterPath symbol;
        symbol.addEllipse(QRectF(20, 30, 12, 12));
        p.fillPath(symbol, Qt::black);
        QPainterPath backdrop;
        backdrop.addRect(QRectF(rect()));
        p.fillPath(backdrop, Qt::gray);
    }
};

} // namespace

class PaintedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each text comes with the widget that painted it and its boxes in the rendered widget's
    // coordinates: a child's text lands where the child sits.
    void namesThePainterOfEachText()
    {
        Writer parent(QStringLiteral("parent"), QPoint(10, 20));
        parent.resize(300, 200);
        auto* child = new Writer(QStringLiteral("child"), QPoint(5, 15), &parent);
        child->setGeometry(100, 120, 150, 50);
        const QList<PaintedText> texts = paintedTexts(parent);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0].text, QStringLiteral("parent"));
        QCOMPARE(texts[0].widget.data(), &parent);
        QCOMPARE(texts[1].text, QStringLiteral("child"));
        QCOMPARE(texts[1].widget.data(), static_cast<QWidget*>(child));
        QVERIFY(texts[1].box.bottom() > 120 + 15);
        QCOMPARE(texts[1].box.left(), 105.0);
        // The letters stand on the baseline, inside the line's box.
        QCOMPARE(texts[1].letters.bottom(), 135.0);
        QVERIFY(texts[1].box.contains(texts[1].letters));
    }

    // A child rendered alone is its own painter, in its own coordinates.
    void rendersAChildAlone()
    {
        Writer parent(QStringLiteral("parent"), QPoint(10, 20));
        parent.resize(300, 200);
        auto* child = new Writer(QStringLiteral("child"), QPoint(5, 15), &parent);
        child->setGeometry(100, 120, 150, 50);
        const QList<PaintedText> texts = paintedTexts(*child);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0].widget.data(), static_cast<QWidget*>(child));
        QCOMPARE(texts[0].box.left(), 5.0);
    }

    // A symbol is kept as a mark where it lands; a shape larger than a symbol is not.
    void keepsSmallMarks()
    {
        QWidget parent;
        parent.resize(300, 200);
        auto* marker = new Marker;
        marker->setParent(&parent);
        marker->setGeometry(100, 50, 150, 100);
        const QList<PaintedMark> marks = painted(parent).marks;
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].widget.data(), static_cast<QWidget*>(marker));
        QCOMPARE(marks[0].box, QRectF(120, 80, 12, 12));
    }
};

QV_TEST_CLASS(PaintedTextTest)
#include "PaintedTextTest.moc"
