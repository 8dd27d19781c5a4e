#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace kavlo::ui {

// The window's pictures: PNG files in the program's resources, drawn from
// the SVG files in src/ui/resources at the size the layout gives them (in
// device-independent pixels), for pixel ratios 1 and 2 (NAME@2x.png).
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
QPixmap Picture(const QString& name, QSize size, qreal devicePixelRatio = 1.0);

// The program's icon (the card picture), for the window manager.
QIcon ProgramIcon();

} // namespace kavlo::ui
