#pragma once

#include <QObject>

class QKeyEvent;

namespace kavlo::ui {

// The key-press handler edtNameKeyPress shared by the holder's name and
// phone boxes: a typed Enter is dropped, so no line break goes into a field
// that holds one line. Every other key passes unchanged, and text that is
// pasted never comes through here, so pasted line breaks stay.
class EnterKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit EnterKeyFilter(QObject* parent = nullptr);

    // True when the key is the carriage return and must not reach the box.
    static bool edtNameKeyPress(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kavlo::ui
