#pragma once

// Every paint event the application's widgets receive while it lives, with the region each was
// asked to paint, for tests that check what a change repaints (a caret's blink, a row's hover).
// `CaretBlinks` makes a focused field's caret blink quickly while it lives, so a test can wait for a
// number of blinks (counted as the field's paints) rather than for a time.

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

namespace qv::test {

class PaintRecorder : public QObject
{
public:
    PaintRecorder() { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    void clear() { painted_.clear(); }
    int count(const QWidget* widget) const { return painted_.value(widget).count; }
    // The union of what `widget` was asked to paint, in its own coordinates.
    QRegion region(const QWidget* widget) const { return painted_.value(widget).region; }

    // Every widget painted other than those in `expected`, described as "Class name: region".
    QStringList paintedOtherThan(const QList<const QWidget*>& expected) const
    {
        QStringList out;
        for (auto it = painted_.cbegin(); it != painted_.cend(); ++it) {
            if (expected.contains(it.key()))
                continue;
            const QRect box = it->region.boundingRect();
            out.append(QStringLiteral("%1 %2: %3 paints in %4x%5+%6+%7")
                           .arg(it->className, it->name)
                           .arg(it->count)
                           .arg(box.width())
                           .arg(box.height())
                           .arg(box.x())
                           .arg(box.y()));
        }
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            Painted& painted = painted_[static_cast<QWidget*>(watched)];
            ++painted.count;
            painted.region += static_cast<QPaintEvent*>(event)->region();
            painted.className = QString::fromLatin1(watched->metaObject()->className());
            painted.name = watched->objectName();
        }
        return false;
    }

private:
    struct Painted
    {
        int count = 0;
        QRegion region;
        QString className;
        QString name;
    };
    QHash<const QWidget*, Painted> painted_;
};

class CaretBlinks
{
public:
    // A blink every `intervalMs`: the caret shows and hides once in twice that.
    explicit CaretBlinks(int intervalMs = 20)
        : was_(QApplication::cursorFlashTime())
    {
        QApplication::setCursorFlashTime(2 * intervalMs);
    }
    ~CaretBlinks() { QApplication::setCursorFlashTime(was_); }
    CaretBlinks(const CaretBlinks&) = delete;
    CaretBlinks& operator=(const CaretBlinks&) = delete;

private:
    int was_;
};

} // namespace qv::test
