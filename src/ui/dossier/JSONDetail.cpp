/*
 * Puts a clickable title row above a JSON tree, and makes or deletes that tree as the piece opens
 * and closes. The header is a checkable button whose click leads to setOpen(), the one place that
 * changes m_open, the header's check mark and m_tree, so the three agree. The constructor ends by
 * calling it with the state asked for.
 */
#include "ui/dossier/JSONDetail.h"

#include "ui/design/FocusMark.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/dossier/JSONTreeView.h"

#include <cmath>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>

namespace qv {

namespace {

using namespace Vitrel;

// The title row: a chevron that points down while open, the title, and room to click.
class DetailHeader : public QAbstractButton
{
public:
    explicit DetailHeader(const QString& title)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
        setObjectName(QStringLiteral("jsonHeader"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // 9 for the chevron and 8 for the gap: the same 17 at which paintEvent() starts the title.
        const QFontMetricsF metrics(VitrelUI::SystemLabel::font(Typography::labelSm));
        return QSize(int(std::ceil(9 + 8 + metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VitrelPaint::symbol(p, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
            QRectF(0, (height() - 9) / 2.0, 9, 9), Palette::textQuaternary, 1.4);
        p.setFont(VitrelUI::SystemLabel::font(Typography::labelSm));
        p.setPen(Palette::textTertiary);
        p.drawText(QRectF(17, 0, width() - 17, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            Vitrel::sentenceCase(text()));
    }
};

} // namespace

JSONDetail::JSONDetail(const QString& title, const JSONValue& value, bool expanded, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_value(value)
    , m_header(new DetailHeader(title))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_header);
    // The button has already flipped its own check mark when clicked arrives, so the new state is
    // worked out from m_open and then set on the button again.
    connect(m_header, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    setOpen(expanded);
}

void JSONDetail::setOpen(bool open)
{
    m_header->setChecked(open);
    // Flag and tree must both match before the work is skipped. A second setOpen(true) thus keeps
    // the tree that is there, with the nodes opened in it.
    if (open == m_open && (m_tree != nullptr) == open)
        return;
    m_open = open;
    // Closing drops the nodes; opening draws them again from the value.
    if (m_tree) {
        layout()->removeWidget(m_tree);
        delete m_tree;
        m_tree = nullptr;
    }
    if (m_open) {
        m_tree = new JSONTreeView(m_value);
        layout()->addWidget(m_tree);
    }
    updateGeometry();
}

} // namespace qv
