#pragma once

// The head of one exhibit and the stack that holds its body: the two-digit chapter number, the
// masthead, the exhibit kind's title and its reading instruction, then the items added below, 20
// points apart. No inset, background or border of its own.

#include "core/exhibits/ExhibitScene.h"

#include <QWidget>

class QVBoxLayout;

namespace qv {

class ExhibitFrame : public QWidget
{
    Q_OBJECT

public:
    ExhibitFrame(ExhibitVisualType visualType, int chapter, QWidget* parent = nullptr);

    // "%02d": 3 gives "03", 123 gives "123".
    static QString chapterNumber(int chapter);
    static const QString masthead;

    ExhibitVisualType visualType() const { return visualType_; }
    int chapter() const { return chapter_; }
    // Appends one item of the body; takes ownership.
    void addItem(QWidget* item);

private:
    ExhibitVisualType visualType_;
    int chapter_;
    QVBoxLayout* stack_;
};

} // namespace qv
