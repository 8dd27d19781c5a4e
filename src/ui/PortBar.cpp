#include "ui/PortBar.h"

#include "link/PortList.h"
#include "core/Prompts.h"
#include "link/ReaderLink.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

namespace kavlo::ui {

namespace {
const QString ConnectCaption = QStringLiteral("Connect");
const QString DisconnectCaption = QStringLiteral("Disconnect");
} // namespace

PortBar::PortBar(QComboBox* ComComboBox, QPushButton* RzBitBtn1, QPushButton* btnConnect,
                 link::ReaderLink& link, Prompts& prompts, QObject* parent)
    : QObject(parent)
    , ComComboBox(ComComboBox)
    , RzBitBtn1(RzBitBtn1)
    , btnConnect(btnConnect)
    , m_link(link)
    , m_prompts(prompts)
{
    // The operator picks a port from the list; typing a name is not offered.
    ComComboBox->setEditable(false);

    connect(RzBitBtn1, &QPushButton::clicked, this, &PortBar::RzBitBtn1Click);
    connect(btnConnect, &QPushButton::clicked, this, &PortBar::btnConnectClick);
    // The selected item is always the link's port: a new selection moves
    // the link at once, and so does picking the selected item again (it
    // may differ from the port's name in letter case). Rebuilding the list
    // is no selection: refreshPorts() blocks these signals.
    connect(ComComboBox, &QComboBox::currentIndexChanged, this, &PortBar::portPicked);
    connect(ComComboBox, &QComboBox::activated, this, &PortBar::portPicked);
    connect(&m_link, &link::ReaderLink::afterOpen, this, &PortBar::ComPort1AfterOpen);
    connect(&m_link, &link::ReaderLink::afterClose, this, &PortBar::ComPort1AfterClose);
    connect(&m_link, &link::ReaderLink::openFailed, this, &PortBar::ComPort1OpenFailed);
    connect(&m_link, &link::ReaderLink::readerLost, this, &PortBar::readerLost);

    btnConnect->setText(m_link.Connected() ? DisconnectCaption : ConnectCaption);
    // Listing the ports takes a noticeable part of start-up, and no port can
    // be picked before the window shows: the list is filled just after the
    // window first shows.
    ComComboBox->window()->installEventFilter(this);
}

bool PortBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == ComComboBox->window()) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &PortBar::refreshPorts);
    }
    return QObject::eventFilter(watched, event);
}

void PortBar::RzBitBtn1Click()
{
    refreshPorts();
}

void PortBar::btnConnectClick()
{
    if (ComComboBox->currentIndex() < 0)
        refreshPorts();
    if (ComComboBox->currentIndex() < 0)
        return;
    if (m_link.Connected())
        m_link.Close();
    else
        m_link.Open();
}

void PortBar::ComPort1AfterOpen()
{
    btnConnect->setText(DisconnectCaption);
    m_prompts.notice(QStringLiteral("Connected"));
}

void PortBar::ComPort1AfterClose()
{
    btnConnect->setText(ConnectCaption);
}

void PortBar::ComPort1OpenFailed(const QString& reason, bool permissionDenied)
{
    QString text = QStringLiteral("The port %1 could not be opened: %2.").arg(m_link.Port(), reason);
    if (permissionDenied) {
        text += QStringLiteral(" The operator's account needs to be in the dialout group to use the card "
                               "reader (sudo adduser NAME dialout, then log in again).");
    }
    m_prompts.error(ErrorBoxText(text));
}

void PortBar::readerLost(const QString& reason)
{
    m_prompts.error(QStringLiteral("The card reader was disconnected (%1).").arg(reason));
}

void PortBar::refreshPorts()
{
    const QStringList names = link::ListPorts();
    const QString current = m_link.Port();
    const QSignalBlocker rebuilding(ComComboBox);
    ComComboBox->clear();
    ComComboBox->addItems(names);
    // Filling an empty combo selects its first item; only the link's own
    // port may be selected.
    int selected = -1;
    for (int i = 0; i < names.size() && selected < 0; ++i) {
        if (link::SamePortName(names.at(i), current))
            selected = i;
    }
    ComComboBox->setCurrentIndex(selected);
}

void PortBar::portPicked(int index)
{
    if (index >= 0)
        m_link.setPort(ComComboBox->itemText(index));
}

} // namespace kavlo::ui
