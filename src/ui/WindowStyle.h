#pragma once

#include <QProxyStyle>

namespace kavlo::ui {

// The platform's style, with the menu bar's overflow arrows drawn here
// instead of read from Qt's image files. Reading those files makes Qt load
// every image format plugin while the window is being built, which costs
// the start-up a few milliseconds for arrows that a one-menu bar never shows.
class WindowStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace kavlo::ui
