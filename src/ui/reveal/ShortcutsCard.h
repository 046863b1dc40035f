#pragma once

// The card of keys the reveal answers to, shown from the controls bar: "Keys", then one row per bound
// key with what it does. Only keys that are bound are listed, so the card never promises a key that
// does nothing.

#include <QList>
#include <QString>
#include <QWidget>

namespace qv {

class ShortcutsCard : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString key;
        QString meaning;
        friend bool operator==(const Row&, const Row&) = default;
    };

    static constexpr int cardWidth = 300;

    explicit ShortcutsCard(QWidget* parent = nullptr);

    static QList<Row> rows();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
