/*
 * Builds the window's controls through place(), which creates a widget of the given type in its
 * parent, names it and sets its geometry. Each builder then adds the look its kind of control
 * needs. paint() and dataLabel() restyle a widget that already exists, and chainTabOrder() links
 * widgets that are already built.
 */
#include "ui/FormHelpers.h"

#include "ui/DateField.h"
#include "ui/FlatButton.h"
#include "ui/FlatPanel.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace kavlo::ui::form {

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* l = place<QLabel>(parent, name, geometry);
    l->setText(text);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

void paint(QWidget* w, const QColor& background)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    w->setPalette(pal);
    // A child widget does not fill its background by default, so without this the Window colour
    // set above would not be drawn.
    w->setAutoFillBackground(true);
}

void dataLabel(QLabel* l)
{
    paint(l, DataGrey);
    // Pins the label to the size that place() gave it, so no layout can stretch or shrink it; call
    // it only after the geometry is set.
    l->setFixedSize(l->size());
}

QFrame* flatPanel(QWidget* parent, const char* name, const QRect& geometry, bool rounded)
{
    auto* panel = place<FlatPanel>(parent, name, geometry);
    panel->setRounded(rounded);
    return panel;
}

QPushButton* flatButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* b = place<FlatButton>(parent, name, geometry);
    b->setText(text);
    return b;
}

QPushButton* systemButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* b = place<QPushButton>(parent, name, geometry);
    b->setText(text);
    return b;
}

QPlainTextEdit* holderBox(QWidget* parent, const char* name, const QRect& geometry, bool scrolls)
{
    auto* e = place<QPlainTextEdit>(parent, name, geometry);
    // A small inner margin, so that one line of the window font fits a
    // 25 px box.
    e->document()->setDocumentMargin(2);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without scrolling, text that overflows the box stays out of sight, with no bar to reach it.
    e->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Tab moves the focus instead of typing a tab character, so the order set by chainTabOrder
    // also runs through these boxes.
    e->setTabChangesFocus(true);
    return e;
}

DateField* dateField(QWidget* parent, const char* name, const QRect& geometry)
{
    return place<DateField>(parent, name, geometry); // holds no date yet
}

void chainTabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        // The first widget has no predecessor, so a list of zero or one widgets sets nothing; {a,
        // b, c} calls setTabOrder(a, b), then setTabOrder(b, c).
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace kavlo::ui::form
