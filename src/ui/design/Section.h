#pragma once

// A titled section of a report page: a cool ticked title, an optional wrapping note 7 points under it, and
// the content 16 points below.

#include <optional>

#include <QWidget>

namespace qv::VitrelUI {

class TickedLabel;
class WrappedText;

class Section : public QWidget
{
    Q_OBJECT

public:
    explicit Section(const QString& title, std::optional<QString> note = std::nullopt, QWidget* content = nullptr,
        QWidget* parent = nullptr);

    TickedLabel* titleLabel() const { return title_; }
    WrappedText* noteText() const { return note_; }
    QWidget* content() const { return content_; }

private:
    TickedLabel* title_;
    WrappedText* note_ = nullptr;
    QWidget* content_;
};

} // namespace qv::VitrelUI
