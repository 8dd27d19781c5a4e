/*
 * Drives PortBar, which ties a port drop-down, a refresh button and a Connect/Disconnect button to
 * a ReaderLink and reports to the operator through prompts. Each test offers extra ports through
 * the KAVLO_EXTRA_PORTS variable, builds the bar, then acts as the operator would: picking items,
 * clicking and unplugging. FarEnd supplies the pty devices the link opens. The scripted prompts
 * record every notice and error, and they can run a hook while a notice shows. The tests use that
 * hook to see the button's caption and the incoming messages at that moment.
 */
#include "ui/PortBar.h"

#include "link/PortList.h"
#include "link/ReaderLink.h"
#include "link/SerialLink.h"

#include "common/EventLoopWait.h"
#include "common/FarEnd.h"
#include "common/ScriptedPrompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

namespace kavlo::ui {
namespace {

using test::FarEnd;
using test::SpinFor;
using test::SpinUntil;

const QString MissingPort = QStringLiteral("/nonexistent/kavlo-port");

// The port bar's widgets, a link and two devices on ptys. The bar is made
// by makeBar(), after the test has said which ports the system offers; the
// drop-down stands alone, so it is its own window, shown as the bar is made.
class PortBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the value and whether it was set at all are kept, so TearDown can restore the
        // environment exactly, including leaving the variable unset.
        wasSet = qEnvironmentVariableIsSet("KAVLO_EXTRA_PORTS");
        savedPorts = qgetenv("KAVLO_EXTRA_PORTS");
        // Not the default name: a machine with a real ttyUSB0 would select it.
        link.setPort(MissingPort);
    }
    void TearDown() override
    {
        if (wasSet)
            qputenv("KAVLO_EXTRA_PORTS", savedPorts);
        else
            qunsetenv("KAVLO_EXTRA_PORTS");
    }

    // Joins the ports with ':' into one value. Tests then compare the drop-down with
    // link::ListPorts, and the endsWith checks show that offered ports come last in that list.
    void offer(const QStringList& ports) { qputenv("KAVLO_EXTRA_PORTS", ports.join(':').toUtf8()); }

    void makeHiddenBar()
    {
        // The bar gets the three widgets' addresses along with the link and prompts. bar is
        // declared after all of them, so it is destroyed before any of them.
        bar = std::make_unique<PortBar>(&combo, &refresh, &connectButton, link, prompts);
        // Runs after the bar's own reaction, so it sees the caption it set.
        QObject::connect(&link, &link::ReaderLink::afterClose,
                         [this] { captions << connectButton.text(); });
    }

    // The bar as the operator first meets it: its window shown and the
    // list filled.
    void makeBar()
    {
        makeHiddenBar();
        combo.show();
        // The list is filled after the show, possibly through queued work, so the event loop is
        // spun for up to 5000 ms until the items equal link::ListPorts.
        ASSERT_TRUE(SpinUntil([&] { return items() == link::ListPorts(); }, 5000));
    }

    // What the operator does to choose an item from the drop-down.
    void pick(const QString& text)
    {
        // Matching is exact and case-sensitive, so a port the drop-down does not list fails here.
        // activated is emitted by hand because setCurrentIndex does not emit it, and it is the
        // signal Qt sends for a choice the user makes.
        const int index = combo.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << qPrintable(text);
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }

    QString selected() const { return combo.currentIndex() < 0 ? QString() : combo.currentText(); }

    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        return texts;
    }

    // Captions at each reaction: after a close, and while "Connected" shows.
    void recordCaptionAtNotices()
    {
        // The hook records the caption, then sets itself again so that it is in place for the next
        // notice too.
        prompts.whileNotice = [this] {
            captions << connectButton.text();
            recordCaptionAtNotices();
        };
    }

    // Two pty devices. They are declared first so the link and the bar, which use them, are
    // destroyed before them.
    FarEnd a;
    FarEnd b;
    QComboBox combo;
    QPushButton refresh;
    QPushButton connectButton{"Connect"};
    link::ReaderLink link;
    test::ScriptedPrompts prompts;
    std::unique_ptr<PortBar> bar;
    // Button captions, in the order the afterClose handler and the notice hook recorded them.
    QStringList captions;
    bool wasSet = false;
    QByteArray savedPorts;
};

TEST_F(PortBarTest, StartsWithTheListAndNothingSelected)
{
    offer({a.path(), b.path()});
    makeBar();
    // Offered ports end the list. Filling it selects nothing and leaves the link's port as SetUp
    // set it.
    EXPECT_EQ(items(), link::ListPorts());
    EXPECT_TRUE(items().endsWith(b.path()));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(combo.isEditable());
    EXPECT_EQ(connectButton.text(), "Connect");
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(link.Port(), MissingPort); // filling the list picks nothing
}

// The list is filled after the window first shows, not while it is built:
// pending work (a queued single-shot included) lists nothing before that.
TEST_F(PortBarTest, TheListIsFilledOnceTheWindowShows)
{
    offer({a.path()});
    makeHiddenBar();
    // Pending work runs here, yet the unshown bar lists nothing and keeps the Connect caption.
    QCoreApplication::processEvents();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(connectButton.text(), "Connect");

    combo.show();
    ASSERT_TRUE(SpinUntil([&] { return items() == link::ListPorts(); }, 5000));
    EXPECT_TRUE(items().endsWith(a.path()));
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(PortBarTest, ASelectionMadeInCodeCountsAsAPick)
{
    offer({a.path(), b.path()});
    makeBar();
    // A setCurrentIndex without activated already moves the link's port, and a later refresh keeps
    // that selection.
    combo.setCurrentIndex(combo.findText(b.path()));
    EXPECT_EQ(link.Port(), b.path());
    refresh.click();
    EXPECT_EQ(selected(), b.path());
}

TEST_F(PortBarTest, RefreshSelectsThePortIgnoringCase)
{
    offer({"/tmp/kavlo-a", "/tmp/kavlo-b"});
    // The link's port differs from the listed item only in case. Filling the list selects that
    // item but leaves the link's spelling as it was.
    link.setPort("/TMP/KAVLO-B");
    makeBar();
    EXPECT_EQ(selected(), "/tmp/kavlo-b");
    EXPECT_EQ(link.Port(), "/TMP/KAVLO-B");
}

TEST_F(PortBarTest, ConnectWithThePortUnlistedDoesNothing)
{
    offer({b.path()});
    // a is not offered, so Connect finds nothing to open and no notice appears.
    link.setPort(a.path());
    makeBar();
    connectButton.click();
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(connectButton.text(), "Connect");
    EXPECT_TRUE(prompts.notices.isEmpty());
}

TEST_F(PortBarTest, ConnectRefreshesAndOpensAPortThatHasAppeared)
{
    offer({b.path()});
    link.setPort(a.path());
    makeBar();
    // Connect refreshes the list first, so a port offered after makeBar is selected and opened.
    offer({b.path(), a.path()}); // the device is plugged in
    connectButton.click();
    EXPECT_EQ(selected(), a.path());
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(connectButton.text(), "Disconnect");
    EXPECT_EQ(prompts.notices, QStringList({"Connected"}));
}

TEST_F(PortBarTest, PickConnectDisconnect)
{
    offer({a.path(), b.path()});
    makeBar();
    pick(a.path());
    EXPECT_EQ(link.Port(), a.path());
    EXPECT_FALSE(link.Connected());
    EXPECT_TRUE(prompts.notices.isEmpty());

    recordCaptionAtNotices();
    connectButton.click();
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(prompts.notices, QStringList({"Connected"}));
    EXPECT_EQ(captions, QStringList({"Disconnect"})); // caption set before the notice

    connectButton.click();
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(connectButton.text(), "Connect");
    EXPECT_EQ(prompts.notices.size(), 1);
}

TEST_F(PortBarTest, MessagesFlowWhileConnectedIsShown)
{
    offer({a.path()});
    makeBar();
    pick(a.path());
    QStringList messages;
    QObject::connect(&link, &link::ReaderLink::messageReceived,
                     [&](const QString& message) { messages << message; });
    // While the Connected notice is up, the far end writes and the loop spins for up to 1000 ms.
    // The message must arrive during that time.
    prompts.whileNotice = [&] {
        a.write("NOCARD");
        SpinUntil([&] { return !messages.isEmpty(); }, 1000);
    };
    connectButton.click();
    EXPECT_EQ(messages, QStringList({"NOCARD"}));
}

TEST_F(PortBarTest, PickingAnotherPortWhileOpenMovesTheLink)
{
    offer({a.path(), b.path()});
    makeBar();
    pick(a.path());
    connectButton.click();
    ASSERT_TRUE(link.Connected());

    recordCaptionAtNotices();
    pick(b.path());
    // Moving first closes a, which afterClose records as "Connect", then opens b, which is
    // recorded as "Disconnect" at its notice. Afterwards a write reaches b only.
    EXPECT_EQ(captions, QStringList({"Connect", "Disconnect"}));
    EXPECT_EQ(prompts.notices, QStringList({"Connected", "Connected"}));
    EXPECT_TRUE(link.Connected());
    link.WriteStr("addLoad=5");
    EXPECT_EQ(b.read(), "addLoad=5");
    EXPECT_EQ(a.read(), QByteArray());
}

TEST_F(PortBarTest, PickingAPortThatWillNotOpenLeavesTheLinkClosed)
{
    offer({a.path(), MissingPort + "-2"});
    makeBar();
    pick(a.path());
    connectButton.click();
    ASSERT_TRUE(link.Connected());

    // Picking an unopenable port after an open one closes the link, restores the Connect caption
    // and adds no notice.
    pick(MissingPort + "-2");
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(connectButton.text(), "Connect");
    EXPECT_EQ(prompts.notices.size(), 1);
}

TEST_F(PortBarTest, ConnectToAPortThatWillNotOpenSaysWhy)
{
    // Another SerialLink holding b makes b the second unopenable port, next to a path that does
    // not exist.
    link::SerialLink otherProgram;
    otherProgram.setPort(b.path());
    otherProgram.Open();
    ASSERT_TRUE(otherProgram.Connected());

    const QString unopenable[] = {MissingPort + "-2", b.path()};
    offer({unopenable[0], unopenable[1]});
    makeBar();
    for (const QString& port : unopenable) {
        pick(port);
        connectButton.click();
        EXPECT_FALSE(link.Connected()) << qPrintable(port);
        EXPECT_EQ(connectButton.text(), "Connect") << qPrintable(port);
        ASSERT_FALSE(prompts.errors.isEmpty()) << qPrintable(port);
        // Each failure produces one error that names the port, and neither error carries the
        // dialout advice.
        EXPECT_TRUE(prompts.errors.last().startsWith("The port " + port + " could not be opened: "))
            << qPrintable(prompts.errors.last());
        EXPECT_FALSE(prompts.errors.last().contains("dialout")) << qPrintable(port);
    }
    EXPECT_EQ(prompts.errors.size(), 2);
    EXPECT_TRUE(prompts.notices.isEmpty());
}

TEST_F(PortBarTest, APortTheAccountMayNotUseNamesTheDialoutGroup)
{
    offer({a.path()});
    makeBar();
    pick(a.path());
    // Called directly with its second argument true. The message then adds the dialout advice
    // after the reason.
    bar->ComPort1OpenFailed("Permission denied", true);
    EXPECT_EQ(prompts.errors,
              QStringList{"The port " + a.path() + " could not be opened: Permission denied. The operator's account "
                          "needs to be in the dialout group to use the card reader (sudo adduser NAME dialout, "
                          "then log in again)."});
}

TEST_F(PortBarTest, RefreshWhileConnectedKeepsTheLinkOpen)
{
    offer({a.path(), b.path()});
    makeBar();
    pick(a.path());
    connectButton.click();
    ASSERT_TRUE(link.Connected());

    refresh.click();
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(selected(), a.path());

    // The connected port is no longer listed: nothing is selected, and
    // Disconnect does nothing until the operator picks an item.
    offer({b.path()});
    refresh.click();
    EXPECT_EQ(items(), link::ListPorts());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(link.Port(), a.path());
    connectButton.click();
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(connectButton.text(), "Disconnect");

    pick(b.path());
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(link.Port(), b.path());
    // Moving to b while connected shows a second Connected notice.
    EXPECT_EQ(prompts.notices.size(), 2);
}

TEST_F(PortBarTest, DeviceGoneShowsConnect)
{
    auto device = std::make_unique<FarEnd>();
    offer({device->path()});
    makeBar();
    pick(device->path());
    connectButton.click();
    ASSERT_EQ(connectButton.text(), "Disconnect");

    // Hanging up the device closes the link without any operator action. The caption flips back
    // within 1000 ms, and exactly one error is shown.
    device->hangUp();
    EXPECT_TRUE(SpinUntil([&] { return connectButton.text() == "Connect"; }, 1000));
    EXPECT_FALSE(link.Connected());
    ASSERT_EQ(prompts.errors.size(), 1); // told once
    EXPECT_TRUE(prompts.errors.front().startsWith("The card reader was disconnected (the device "))
        << qPrintable(prompts.errors.front());

    // The operator plugs it back in (a new device) and connects again.
    FarEnd again;
    // The replacement device has a new path, so it must be offered, listed by refresh and picked
    // before Connect can open it.
    offer({again.path()});
    refresh.click();
    pick(again.path());
    connectButton.click();
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(prompts.notices.size(), 2);
}

} // namespace
} // namespace kavlo::ui
