#include "ui/Pictures.h"

#include "ui/RenderedPictures.h"

#include <QByteArray>
#include <QImage>

#include <cstring>

namespace kavlo::ui {

namespace {

QImage unpack(const RenderedPicture& picture)
{
    const QByteArray pixels = qUncompress(picture.data, picture.dataSize);
    QImage image(picture.width * picture.ratio, picture.height * picture.ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || pixels.size() != image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), pixels.constData(), pixels.size());
    return image;
}

} // namespace

QPixmap RenderPicture(const QString& name, QSize size, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize wanted(qRound(size.width() * ratio), qRound(size.height() * ratio));

    // The smallest drawing with at least the pixels wanted, else the largest.
    const RenderedPicture* best = nullptr;
    for (int i = 0; i < RenderedPictureCount; ++i) {
        const RenderedPicture& p = RenderedPictures[i];
        if (name != QLatin1String(p.name))
            continue;
        const bool enough = p.width * p.ratio >= wanted.width() && p.height * p.ratio >= wanted.height();
        const bool bestEnough =
            best && best->width * best->ratio >= wanted.width() && best->height * best->ratio >= wanted.height();
        const bool smaller = best && p.width * p.ratio < best->width * best->ratio;
        if (!best || (enough && (!bestEnough || smaller)) || (!enough && !bestEnough && !smaller))
            best = &p;
    }
    if (!best)
        return {};
    QImage image = unpack(*best);
    if (image.isNull())
        return {};
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

} // namespace kavlo::ui
