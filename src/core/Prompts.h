#pragma once

#include <QString>

namespace kavlo {

// The modal boxes the program shows the operator. The window answers them
// with message boxes; tests answer them from a script.
class Prompts {
public:
    virtual ~Prompts() = default;
    // A notice with an OK button ("Load Successful.", "Connected", ...).
    virtual void notice(const QString& text) = 0;
    // A question with Yes and No; true only for Yes.
    virtual bool confirm(const QString& text) = 0;
    // The standard error box: the text as ErrorBoxText() makes it, stop icon, OK.
    virtual void error(const QString& text) = 0;
};

// The text of the standard error box: a full stop is appended when the last
// character sorts after '.' (so "...file" gets one, "...value." and "(x)" not).
QString ErrorBoxText(const QString& message);

} // namespace kavlo
