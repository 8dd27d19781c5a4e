#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace kavlo::ui {

// The window's pictures: SVG drawings in the ui resources, rendered at the
// size the layout gives them (in device-independent pixels).
inline constexpr QSize LogoPictureSize{356, 71};  // Image1
inline constexpr QSize ItemPictureSize{64, 64};   // group bar items
inline constexpr QSize ButtonPictureSize{24, 24}; // RzBitBtn1

inline const QString LogoPicture = QStringLiteral(":/pictures/logo.svg");
inline const QString CardInfoPicture = QStringLiteral(":/pictures/card.svg");
inline const QString ReportsPicture = QStringLiteral(":/pictures/reports.svg");
inline const QString RefreshPicture = QStringLiteral(":/pictures/refresh.svg");

// Renders the SVG resource at size on a transparent ground, sharp on the
// screen's pixel density (devicePixelRatio). A null pixmap when the resource
// is missing or not a valid SVG.
QPixmap RenderPicture(const QString& resource, QSize size, qreal devicePixelRatio = 1.0);

} // namespace kavlo::ui
