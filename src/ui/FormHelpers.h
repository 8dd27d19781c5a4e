#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavlo::ui {
class DateField;
}

// Small builders that MainForm uses to place the window's controls: each
// makes one kind of control with the layout's look, names it and puts it at
// its place in its parent.
namespace kavlo::ui::form {

// Background of the labels that show card data.
inline const QColor DataGrey{230, 230, 230};

template <typename W>
W* place(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// Fills the widget's background with a colour of its own.
void paint(QWidget* w, const QColor& background);

// Makes a label that shows card data: grey, opaque, of fixed size.
void dataLabel(QLabel* l);

// A panel in the button-face colour with a flat border (FlatPanel).
QFrame* flatPanel(QWidget* parent, const char* name, const QRect& geometry, bool rounded);

// The page's flat buttons (FlatButton) and its plain system buttons.
QPushButton* flatButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry);
QPushButton* systemButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// A card holder box: multi-line, without scroll bars unless it scrolls.
QPlainTextEdit* holderBox(QWidget* parent, const char* name, const QRect& geometry, bool scrolls);

// A date field ("yyyy-mm-dd", drop-down calendar) that holds no date yet.
DateField* dateField(QWidget* parent, const char* name, const QRect& geometry);

// Tab order: each widget of the list after the one before it.
void chainTabOrder(std::initializer_list<QWidget*> order);

} // namespace kavlo::ui::form
