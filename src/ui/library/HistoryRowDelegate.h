#pragma once

// Paints one read of Command Center's list and answers its clicks: the situation's tick, the name,
// the status line (label, age, progress while running), the note, the message count and health
// figures, and the action that fits the situation. Nothing per row is a widget; the action button is
// painted from one prototype button per title, and a click on its rectangle runs the action.

#include "core/jobs/JobSummary.h"
#include "core/library/HistoryRules.h"
#include "ui/design/RowButton.h"

#include <map>
#include <memory>
#include <optional>

#include <QStringList>
#include <QStyledItemDelegate>

namespace qv {

class HistoryListModel;

class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The button of a row's action area; none for a running read, which shows "Working".
    struct RowAction
    {
        QString title;
        VitrelUI::RowButton::Kind kind;
        QString symbol;
    };
    static std::optional<RowAction> rowAction(HistoryRules::Situation situation);

    // Where the parts of one row sit, in the list's viewport coordinates.
    struct Geometry
    {
        QRectF tick;
        QRectF name;
        QRectF status;
        QRectF age;
        QRectF progress;
        QRectF note;
        QStringList noteLines;
        QRectF messages;
        QRectF health;
        QRectF action; // the button, or the "Working" label
        double height = 0;
    };

    explicit HistoryRowDelegate(const HistoryListModel& model, QObject* parent = nullptr);
    ~HistoryRowDelegate() override;

    Geometry geometry(int row, const QRect& rect) const;
    // 0 to 1: where the gliding segment of the indeterminate progress bars is.
    void setDrift(double drift) { m_drift = drift; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The age's tooltip: the creation date and time written out in the user's locale.
    static QString dateTooltip(const QDateTime& date);
    static QString healthText(double fraction);

Q_SIGNALS:
    void actionClicked(int row);

private:
    VitrelUI::RowButton& prototype(const RowAction& action) const;

    const HistoryListModel& m_model;
    double m_drift = 0;
    mutable std::map<QString, std::unique_ptr<VitrelUI::RowButton>> m_buttons;
    int m_pressedRow = -1;
};

} // namespace qv
