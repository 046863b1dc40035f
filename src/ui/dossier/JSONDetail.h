#pragma once

// A titled piece of raw JSON that opens and closes with a click on its title. It starts open or
// closed as asked and keeps its own state afterwards; the tree under it is drawn again from the
// value each time it opens.

#include "core/report/JSONValue.h"

#include <QWidget>

class QAbstractButton;

namespace qv {

class JSONTreeView;

class JSONDetail : public QWidget
{
    Q_OBJECT

public:
    JSONDetail(const QString& title, const JSONValue& value, bool expanded, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QString title() const { return m_title; }
    QAbstractButton* header() const { return m_header; }
    // The tree while open; none while closed.
    JSONTreeView* tree() const { return m_tree; }

private:
    QString m_title;
    JSONValue m_value;
    bool m_open = false;
    QAbstractButton* m_header;
    JSONTreeView* m_tree = nullptr;
};

} // namespace qv
