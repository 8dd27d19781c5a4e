#pragma once

#include "core/Prompts.h"

class QWidget;

namespace kavlo::app {

// The operator's modal boxes as message boxes over the main window. Their
// title is the application's own, which Qt takes from the executable's name.
class MessageBoxPrompts : public Prompts {
public:
    explicit MessageBoxPrompts(QWidget* parent) : m_parent(parent) {}

    void notice(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;

private:
    QWidget* m_parent;
};

} // namespace kavlo::app
