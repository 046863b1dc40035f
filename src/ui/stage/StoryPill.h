#pragma once

// One pill of a scene's topline: a small label with room around it and a one-point rule along its
// leading edge; no fill and no outline. Given less than its width, the label shrinks and is then cut.

#include <QWidget>

namespace qv {

class StoryPill : public QWidget
{
    Q_OBJECT

public:
    explicit StoryPill(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace qv
