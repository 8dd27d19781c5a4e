#pragma once

#include <QObject>

class QComboBox;
class QPushButton;

namespace kavlo {
class Prompts;
}

namespace kavlo::link {
class ReaderLink;
}

namespace kavlo::ui {

// The port bar of the Card Info page: the refresh button, the port
// drop-down and Connect/Disconnect, wired to the reader link. The widgets
// belong to the window; this object only reacts to them and to the link.
// The drop-down is first filled just after the window (the drop-down's
// top-level widget) is first shown.
class PortBar : public QObject {
    Q_OBJECT

public:
    PortBar(QComboBox* ComComboBox, QPushButton* RzBitBtn1, QPushButton* btnConnect,
            link::ReaderLink& link, Prompts& prompts, QObject* parent = nullptr);

    // Refresh: fill the drop-down with the ports present and select the one
    // the link is set to, if listed. Never opens, closes or renames the link.
    void RzBitBtn1Click();
    // Connect or disconnect the selected port; refreshes first when nothing
    // is selected, and does nothing when still nothing is.
    void btnConnectClick();
    void ComPort1AfterOpen();
    void ComPort1AfterClose();
    // A Connect that failed, and a reader lost while connected, are told
    // to the operator in the error box.
    void ComPort1OpenFailed(const QString& reason, bool permissionDenied);
    void readerLost(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPorts();
    void portPicked(int index);

    QComboBox* ComComboBox;
    QPushButton* RzBitBtn1;
    QPushButton* btnConnect;
    link::ReaderLink& m_link;
    Prompts& m_prompts;
};

} // namespace kavlo::ui
