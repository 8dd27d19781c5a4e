/*
 * Keeps a child widget centred in its parent through an event filter owned by the child,
 * re-centring on each resize of the parent.
 */
#include "ui/CentredChild.h"

#include <QEvent>
#include <QWidget>

namespace kavlo::ui {

CentredChild::CentredChild(QWidget* child)
    : QObject(child)
    , m_child(child)
{
    // The parent is the one at construction; a later parent is not watched.
    if (QWidget* parent = child->parentWidget())
        parent->installEventFilter(this);
    centre();
}

void CentredChild::centre()
{
    if (!m_child || !m_child->parentWidget())
        return;
    const QSize room = m_child->parentWidget()->size();
    const QSize size = m_child->size();
    // A child 300 wide in a parent 200 wide gets x = -50.
    m_child->move((room.width() - size.width()) / 2, (room.height() - size.height()) / 2);
}

bool CentredChild::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_child && watched == m_child->parentWidget())
        centre();
    // The event always goes on.
    return QObject::eventFilter(watched, event);
}

} // namespace kavlo::ui
