/*
 * Replaces the toolbar overflow icons with two chevrons painted at 8, 16 and 32 pixels in the
 * palette's button-text colour, and passes every other standard icon to the wrapped style.
 */
#include "ui/WindowStyle.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace kavlo::ui {

namespace {

// Two chevrons pointing right (or down), in the palette's text colour.
QIcon overflowArrows(bool down, const QColor& colour)
{
    QIcon icon;
    for (int side : {8, 16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A quarter turn plus a shift by the side maps (x, y) to (side − y, x), so the tips point
        // down inside the same square.
        if (down)
            painter.translate(side, 0), painter.rotate(90);
        // Shapes sit on an eight-unit grid: at 16 pixels a unit is 2, so the chevrons start at x 3
        // and 9, run from y 3 to a tip 4 further right at y 8, and end at y 13.
        const qreal unit = side / 8.0;
        QPainterPath path;
        for (qreal x : {1.5 * unit, 4.5 * unit}) {
            path.moveTo(x, 1.5 * unit);
            path.lineTo(x + 2 * unit, 4 * unit);
            path.lineTo(x, 6.5 * unit);
        }
        painter.setPen(QPen(colour, qMax(1.0, unit * 0.9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon WindowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        const QPalette palette = option ? option->palette : widget ? widget->palette() : standardPalette();
        return overflowArrows(icon == SP_ToolBarVerticalExtensionButton, palette.color(QPalette::ButtonText));
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace kavlo::ui
