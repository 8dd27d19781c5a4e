#include "ui/Pictures.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The pictures live in the resources of the static ui library; nothing else
// refers to them, so the linker would leave them out unless asked for here.
// Q_INIT_RESOURCE must be used outside any namespace.
static void loadUiResources()
{
    Q_INIT_RESOURCE(ui);
}

namespace kavlo::ui {

QPixmap RenderPicture(const QString& resource, QSize size, qreal devicePixelRatio)
{
    static const bool loaded = (loadUiResources(), true);
    Q_UNUSED(loaded);
    QSvgRenderer renderer(resource);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

} // namespace kavlo::ui
