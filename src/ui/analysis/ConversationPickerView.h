#pragma once

// Where the user picks which conversation of a multi-conversation export the read is about: one
// selectable row per offered conversation, largest first, with its name, a group mark, its months
// and its message count. Writes the pick into the choice; the hosting sheet confirms it.

#include "core/analysis/ConversationChoice.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace qv {

class ConversationPickerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowsCap = 300;

    explicit ConversationPickerView(ConversationChoice& choice, bool scrollable = true, QWidget* parent = nullptr);

    // "This export holds 3 conversations worth reading. …"
    static QString explanation(qsizetype threadCount);

private:
    void rebuild();
    QWidget* row(const ConversationThread& thread);

    QPointer<ConversationChoice> choice_;
    bool scrollable_;
    QVBoxLayout* layout_;
    QWidget* rows_ = nullptr;
    bool rebuildPending_ = false;
};

} // namespace qv
