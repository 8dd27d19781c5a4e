#pragma once

#include <QFrame>

namespace kavlo::ui {

// A panel with a flat one-pixel border in the button-shadow colour, square
// or with rounded corners, filled with the button-face colour (the palette's
// Button role), whatever colour its parent shows. Painted by hand rather
// than by a style sheet, which would stop the window font from reaching the
// panel's children.
class FlatPanel : public QFrame {
    Q_OBJECT
public:
    explicit FlatPanel(QWidget* parent = nullptr);

    void setRounded(bool rounded);
    bool isRounded() const { return m_rounded; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_rounded = false;
};

} // namespace kavlo::ui
