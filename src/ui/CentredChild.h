#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kavlo::ui {

// Keeps a child widget centred in its parent, at the child's own size,
// whenever the parent is resized. Unlike a layout it sets no minimum size on
// the parent: a parent smaller than the child shows the child's middle.
class CentredChild : public QObject {
    Q_OBJECT
public:
    // Watches child's parent; owned by the child.
    explicit CentredChild(QWidget* child);

    // Moves the child to the middle of its parent now.
    void centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_child;
};

} // namespace kavlo::ui
