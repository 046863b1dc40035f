#pragma once

// A quoted message printed on the light paper side of the palette: serif text, an optional meta label at
// the leading edge and an optional monospaced reference at the trailing edge, a 2-point signal stripe on
// the leading edge, all clipped to 4-point corners.

#include <optional>

#include <QWidget>

namespace qv::VitrelUI {

class WrappedText;

class EvidenceQuote : public QWidget
{
    Q_OBJECT

public:
    explicit EvidenceQuote(const QString& text, std::optional<QString> meta = std::nullopt,
        std::optional<QString> reference = std::nullopt, QWidget* parent = nullptr);

    QString text() const;
    // Holds the quote to `lines` lines (0: every line), as WrappedText does.
    void setMaximumLines(int lines);
    bool hasFooter() const { return meta_ || reference_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrappedText* quote_;
    std::optional<QString> meta_;
    std::optional<QString> reference_;
};

} // namespace qv::VitrelUI
