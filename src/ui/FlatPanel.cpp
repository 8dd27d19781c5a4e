/*
 * Paints a frame's button-coloured face and one-pixel border by hand, square or rounded.
 */
#include "ui/FlatPanel.h"

#include <QPainter>

namespace kavlo::ui {

namespace {
constexpr qreal CornerRadius = 4.0;
}

FlatPanel::FlatPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    // One pixel on each side keeps the children off the border.
    setContentsMargins(1, 1, 1, 1);
}

void FlatPanel::setRounded(bool rounded)
{
    m_rounded = rounded;
    // Repaints with the new corner shape.
    update();
}

void FlatPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Half-pixel inset puts the one-pixel pen on the edge pixels, so the right and bottom lines
    // are not clipped.
    const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Button));
    if (m_rounded) {
        p.setRenderHint(QPainter::Antialiasing);
        p.drawRoundedRect(edge, CornerRadius, CornerRadius);
    } else {
        p.drawRect(edge);
    }
}

} // namespace kavlo::ui
