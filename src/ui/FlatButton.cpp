#include "ui/FlatButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace kavlo::ui {

FlatButton::FlatButton(QWidget* parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover); // repaint when the mouse comes and goes
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QColor face = palette().color(QPalette::Button);
    if (isDown() || isChecked())
        face = face.darker(112);
    else if (isEnabled() && underMouse())
        face = face.lighter(106);
    p.fillRect(rect(), face);
    p.setPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Caption and picture as the style draws them, pushed down a pixel
    // while pressed.
    if (isDown())
        option.rect.translate(1, 1);
    p.drawControl(QStyle::CE_PushButtonLabel, option);
}

} // namespace kavlo::ui
