/*
 * Answers the operator's prompts with Qt's modal message boxes over the given widget, each titled
 * with the application's display name. confirm returns true only when Yes is chosen.
 */
#include "app/MessageBoxPrompts.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace kavlo::app {

namespace {

QString title() { return QGuiApplication::applicationDisplayName(); }

} // namespace

void MessageBoxPrompts::notice(const QString& text)
{
    QMessageBox::information(m_parent, title(), text, QMessageBox::Ok);
}

bool MessageBoxPrompts::confirm(const QString& text)
{
    return QMessageBox::question(m_parent, title(), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void MessageBoxPrompts::error(const QString& text)
{
    QMessageBox::critical(m_parent, title(), text, QMessageBox::Ok);
}

} // namespace kavlo::app
