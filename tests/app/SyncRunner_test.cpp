// The chain's sync inside the window: off without sync.conf, its rounds on
// a thread of their own, what they did in the status bar, and a window
// that closes at once even while a round waits for a silent server.

#include "app/MainFrm.h"
#include "app/SyncRunner.h"
#include "sync/SyncJob.h"

#include "common/ScriptedPrompts.h"
#include "common/TestDb.h"
#include "sync/ChainFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using kavlo::app::TfrmMain;
using kavlo::test::TestDb;

namespace {

// Builds the main window over the test database and routes its prompts to the scripted recorder.
// It shows the window so that isVisible on its children means something. The caller owns the
// window, and destroying it closes the window.
std::unique_ptr<TfrmMain> Window(const TestDb& db, kavlo::test::ScriptedPrompts& prompts)
{
    TfrmMain::Options options;
    options.databasePath = db.path();
    options.prompts = &prompts;
    auto w = std::make_unique<TfrmMain>(options);
    w->show();
    return w;
}

// Looks up the sync caption by object name among the status bar's children. It returns null when
// the window made none, so the first test asserts on that before using it.
QLabel* SyncLabel(TfrmMain& w)
{
    return w.form().RzStatusBar1->findChild<QLabel*>(QStringLiteral("lblSync"));
}

// A port that takes connections and never answers them.
class SilentServer {
public:
    // The zeroed address leaves sin_port at 0, so bind takes a free loopback port, and getsockname
    // reads that port back. With listen and a backlog of 4, a client's connect completes in the
    // kernel even though nothing ever calls accept.
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_fd, 4);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    int port() const { return m_port; }
    // A zero timeout makes poll return at once. A listening socket turns readable when a
    // connection waits in its queue, which shows that the sync round has reached the server.
    bool hasPendingConnection() const
    {
        pollfd fd{m_fd, POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Writes sync.conf beside the database file, truncating any earlier one. ASSERT_TRUE inside this
// void helper returns only from the helper, not from the test that called it.
void WriteConfig(const TestDb& db, const QString& text)
{
    QFile file(db.dir() + QStringLiteral("/sync.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

TEST(WindowSync, OffWithoutSyncConf)
{
    TestDb db;
    kavlo::test::ScriptedPrompts prompts;
    auto w = Window(db, prompts);
    ASSERT_NE(SyncLabel(*w), nullptr);
    EXPECT_FALSE(SyncLabel(*w)->isVisible());
    EXPECT_FALSE(w->sync()->running());
}

// A first line that is not "key = value" stops the runner from starting. The reason, with the file
// and line, goes to the status bar and not to an error prompt.
TEST(WindowSync, AConfigurationItCannotUseIsTold)
{
    TestDb db;
    WriteConfig(db, QStringLiteral("central: somewhere\n"));
    kavlo::test::ScriptedPrompts prompts;
    auto w = Window(db, prompts);
    EXPECT_TRUE(SyncLabel(*w)->isVisible());
    EXPECT_EQ(SyncLabel(*w)->text(),
              QStringLiteral("Sync not started: %1/sync.conf:1: expected \"key = value\", not \"central: somewhere\"")
                  .arg(db.dir()));
    EXPECT_FALSE(w->sync()->running());
    EXPECT_TRUE(prompts.errors.empty());
}

TEST(WindowSync, RoundsRunOnTheirOwnThreadAndTheStatusBarTellsWhatTheyDid)
{
    kavlo::test::Chain chain;
    kavlo::test::ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    shop.db->addSale(QStringLiteral("04A1"), 150, QStringLiteral("2026-03-01 09:00:00"));
    kavlo::test::ScriptedPrompts prompts;
    auto w = Window(*shop.db, prompts);

    // A readable sync.conf from the chain fixture starts the runner as soon as the window exists.
    ASSERT_TRUE(w->sync()->running());
    // The job lives on another thread than the window, so a round blocked on the network does not
    // stall the event loop.
    EXPECT_NE(w->sync()->job()->thread(), w->thread());
    QLabel* label = SyncLabel(*w);
    // What the last session left shows first; then the round's outcome.
    QTRY_VERIFY_WITH_TIMEOUT(label->text().endsWith(QStringLiteral(" · no sales waiting")), 60000);
    EXPECT_TRUE(label->text().startsWith(QLatin1String("Last sync "))) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(QLatin1String("never"))) << label->text().toStdString();
    EXPECT_EQ(chain.centralSales(shop), kavlo::test::Chain::localSales(shop));
    // Closing the window tears the runner down, which is why sync() is null afterwards.
    w->close();
    EXPECT_EQ(w->sync(), nullptr);
    EXPECT_TRUE(prompts.errors.empty());
}

TEST(WindowSync, ClosesAtOnceWhileARoundWaitsForASilentServer)
{
    // The server is declared first, so it is destroyed last and its socket stays open while the
    // window closes.
    SilentServer silent;
    TestDb db;
    // A connect_timeout of 600 seconds lies far beyond the 60-second bound checked below. A close
    // within that bound therefore shows the round was cut short and did not merely time out.
    WriteConfig(db, QStringLiteral("central = host=127.0.0.1 port=%1 user=shop_1 dbname=chain connect_timeout=600\n")
                        .arg(silent.port()));
    kavlo::test::ScriptedPrompts prompts;
    auto w = Window(db, prompts);
    // Waits until the round's connection sits queued on the silent socket, so the close happens
    // while the round is blocked.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnection(), 60000);

    QElapsedTimer closing;
    closing.start();
    w->close();
    // The round gave up instead of waiting out its connect_timeout.
    EXPECT_LT(closing.elapsed(), 60000);
    EXPECT_EQ(w->sync(), nullptr);
}

} // namespace
