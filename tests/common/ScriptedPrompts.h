#pragma once

#include "core/Prompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace kavlo::test {

// Answers the program's modal boxes from a script and remembers what they said.
class ScriptedPrompts : public Prompts {
public:
    QStringList notices;
    QStringList questions;
    QStringList errors;
    std::deque<bool> answers;          // for confirm(); No when empty
    std::function<void()> whileNotice; // runs while a notice is "open"

    void notice(const QString& text) override
    {
        notices << text;
        if (whileNotice) {
            auto run = std::move(whileNotice);
            whileNotice = nullptr;
            run();
        }
    }
    bool confirm(const QString& text) override
    {
        questions << text;
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void error(const QString& text) override { errors << text; }
};

} // namespace kavlo::test
