#pragma once

// The keyboard on a list of items that is made again (rows, chips, the entries of a key): made before
// the rebuild, restore() gives the focus to the same item of the new list (found by its key), or to the
// one now at its place, or the nearest, or to a fallback when the list is empty; marked as it was, and
// on the same control of the item (its nth Tab stop) where an item holds several. Nothing happens when
// the keyboard was elsewhere, so a rebuild never takes the focus from another part.

#include <functional>

#include <QPointer>
#include <QString>

class QWidget;

namespace qv::VitrelUI {

class KeptFocus
{
public:
    // The widget of item i, made now when the list makes its items lazily; null when there is none.
    using Item = std::function<QWidget*(qsizetype)>;
    using Key = std::function<QString(qsizetype)>;

    // `area` holds the list; only items already made are looked at.
    KeptFocus(QWidget* area, qsizetype count, const Item& item, const Key& key);

    // Whether the keyboard was in the area.
    bool had() const { return had_; }
    // Takes the focus off the control it was on without handing it along the chain: for a list whose
    // old items are hidden before the new ones are made.
    void release() const;
    void restore(qsizetype count, const Item& item, const Key& key, QWidget* fallback) const;

private:
    QPointer<QWidget> focused_;
    bool had_ = false;
    bool marked_ = false;
    qsizetype index_ = -1;
    qsizetype stop_ = 0;
    QString key_;
};

} // namespace qv::VitrelUI
