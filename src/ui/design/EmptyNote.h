#pragma once

// The quiet box that says why a place has nothing to show: wrapping tertiary text in a half-transparent
// surface with a faint hairline edge.

#include <QWidget>

namespace qv::VitrelUI {

class WrappedText;

class EmptyNote : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyNote(const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrappedText* text_;
};

} // namespace qv::VitrelUI
