#include "ui/Pictures.h"

#include <QImage>
#include <QImageReader>

#include <mutex>

// The resources of a static library are registered by a call from outside
// any namespace; nothing else pulls them into the program.
static void registerPictures()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(pictures); });
}

namespace kavlo::ui {

namespace {

// Read as PNG and nothing else: left to guess the format, the reader would
// load every image format plugin to ask it first.
QImage drawing(const QString& name, bool twice)
{
    registerPictures();
    QImageReader reader(QStringLiteral(":/pictures/%1%2.png").arg(name, twice ? QStringLiteral("@2x") : QString()),
                        "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QPixmap Picture(const QString& name, QSize size, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize wanted(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QImage image = drawing(name, ratio > 1.0);
    if (image.isNull())
        image = drawing(name, false);
    if (image.isNull())
        return {};
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

QIcon ProgramIcon()
{
    return QIcon(Picture(CardInfoPicture, ItemPictureSize));
}

} // namespace kavlo::ui
