#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace kavlo::ui {

// The window's pictures, drawn from the SVG files in src/ui/resources at
// build time at the size the layout gives them (in device-independent
// pixels), for pixel ratios 1 and 2.
inline constexpr QSize LogoPictureSize{356, 71};  // Image1
inline constexpr QSize ItemPictureSize{64, 64};   // group bar items
inline constexpr QSize ButtonPictureSize{24, 24}; // RzBitBtn1

inline const QString LogoPicture = QStringLiteral("logo");
inline const QString CardInfoPicture = QStringLiteral("card");
inline const QString ReportsPicture = QStringLiteral("reports");
inline const QString RefreshPicture = QStringLiteral("refresh");

// The named picture at size, sharp on the screen's pixel density
// (devicePixelRatio): the drawing made for that many pixels, or the nearest
// larger one scaled down smoothly. A null pixmap for an unknown name or an
// empty size.
QPixmap RenderPicture(const QString& name, QSize size, qreal devicePixelRatio = 1.0);

} // namespace kavlo::ui
