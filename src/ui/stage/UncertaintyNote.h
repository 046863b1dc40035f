#pragma once

// The caution card under a scene whose finding is uncertain: a warning triangle and the scene's note
// exactly as the service wrote it, in the caution colour on a faint caution card.

#include <QWidget>

namespace qv {

class UncertaintyNote : public QWidget
{
    Q_OBJECT

public:
    explicit UncertaintyNote(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }

private:
    QString text_;
};

} // namespace qv
