#include "ui/EnterKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>

namespace kavlo::ui {

EnterKeyFilter::EnterKeyFilter(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("edtNameKeyPress"));
}

bool EnterKeyFilter::edtNameKeyPress(const QKeyEvent& key)
{
    // Both Enter keys type the carriage return, with or without modifiers
    // (Shift+Enter would otherwise insert a line separator).
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && edtNameKeyPress(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace kavlo::ui
