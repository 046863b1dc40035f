#pragma once

// A titled block that opens and closes: a chevron and the title as a plain button, and the content
// below it only while open. Until the user first presses it the block follows the `startsOpen` its
// owner passes; from then on it follows the user's choice only. Opening is immediate.

#include <optional>

#include <QAbstractButton>
#include <QWidget>

namespace qv {

namespace VitrelUI {
class WrappedText;
}

class ExhibitDisclosure : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `content`.
    ExhibitDisclosure(const QString& title, bool startsOpen, QWidget* content, QWidget* parent = nullptr);

    QString title() const;
    bool isOpen() const { return isOpen_ ? *isOpen_ : startsOpen_; }
    bool startsOpen() const { return startsOpen_; }
    // The owner's wish; ignored once the user has chosen.
    void setStartsOpen(bool startsOpen);
    // What pressing the title row does: stores the opposite of the current state.
    void toggle();
    QWidget* content() const { return content_; }
    QAbstractButton* header() const { return header_; }

Q_SIGNALS:
    void openChanged(bool open);

private:
    void apply();

    QAbstractButton* header_;
    VitrelUI::WrappedText* titleText_;
    QWidget* chevron_;
    QWidget* content_;
    bool startsOpen_;
    std::optional<bool> isOpen_;
};

} // namespace qv
