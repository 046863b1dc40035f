#pragma once

// A bordered table of one-line text cells under a header line. Each line shares its width equally among
// its own cells. From 15 rows on, the lines scroll inside at most 220 points and only the lines in view
// are drawn.

#include <vector>

#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace qv {

class LedgerTable : public QWidget
{
    Q_OBJECT

public:
    LedgerTable(QStringList headers, std::vector<QStringList> rows, QWidget* parent = nullptr);

    static constexpr int scrollingFrom = 15;
    static constexpr int maximumScrollHeight = 220;

    const QStringList& headers() const { return headers_; }
    const std::vector<QStringList>& rows() const { return rows_; }
    bool scrolls() const { return scroll_ != nullptr; }
    // The header line followed by one line per row.
    std::vector<QStringList> lines() const;
    // The left edge and width of each of `cells` cells in a line `width` wide.
    static std::vector<std::pair<double, double>> cellSpans(int cells, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList headers_;
    std::vector<QStringList> rows_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace qv
