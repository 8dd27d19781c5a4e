#pragma once

#include <QPushButton>

namespace kavlo::ui {

// A push button with a flat face and a thin border instead of the raised
// system look; otherwise an ordinary QPushButton. The face lightens under
// the mouse and darkens while pressed; the border takes the highlight
// colour while the button has the focus.
class FlatButton : public QPushButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavlo::ui
