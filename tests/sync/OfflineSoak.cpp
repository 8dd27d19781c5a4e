// The long form of "sales go on while the central server is down", in real
// time: build/tests/sync/kavlo_sync_offline_soak [MINUTES]
//
// A counter sells every half second while the window's sync job runs on
// its own thread every 5 seconds. The central server runs for a while, is
// stopped for MINUTES minutes (10), and started again. The soak ends when
// the job tells that nothing waits; it checks that the central copy equals
// loader.db and that the status told the failure all along.

#include "sync/ChainFixture.h"

#include "store/Connection.h"
#include "store/Sales.h"
#include "sync/SyncJob.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace kavlo;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    test::Chain chain;
    test::ChainCounter& shop = chain.addCounter(QStringLiteral("Shop 1"), QStringLiteral("shop_1"));
    QFile config(shop.config);
    config.open(QIODevice::Append);
    config.write("every = 5\n");
    config.close();

    QThread thread;
    auto* job = new sync::SyncJob(shop.db->path(), sync::SyncConfig::Read(shop.config));
    job->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, job, &sync::SyncJob::start);
    QObject::connect(&thread, &QThread::finished, job, &QObject::deleteLater);

    store::Connection kavlo;
    kavlo.setDatabase(shop.db->path());
    store::Sales sales(kavlo);
    QTimer selling;
    QObject::connect(&selling, &QTimer::timeout, [&sales] { sales.record(QStringLiteral("04A1"), 10); });

    enum class Phase { Up, Down, Back } phase = Phase::Up;
    int failuresTold = 0;
    bool wrong = false;
    QObject::connect(job, &sync::SyncJob::statusChanged, &app, [&](const sync::SyncStatus& status) {
        std::printf("%s  %s\n", qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))),
                    qPrintable(sync::StatusText(status, QDateTime::currentDateTimeUtc())));
        if (phase == Phase::Down) {
            if (status.problem.isEmpty()) {
                std::printf("a round succeeded with the server down\n");
                wrong = true;
            }
            ++failuresTold;
        }
        if (phase == Phase::Back && status.problem.isEmpty() && status.waiting == 0) {
            selling.stop();
            app.quit();
        }
    });
    QTimer::singleShot(30'000, &app, [&] {
        std::printf("stopping the server for %d minutes\n", minutes);
        chain.server().stop();
        phase = Phase::Down;
        QTimer::singleShot(minutes * 60'000, &app, [&] {
            std::printf("starting the server again\n");
            chain.server().start();
            phase = Phase::Back;
        });
    });
    selling.start(500);
    thread.start();
    app.exec();
    job->requestStop();
    thread.quit();
    thread.wait();

    const test::SalesTotals local = test::Chain::localSales(shop);
    const test::SalesTotals central = chain.centralSales(shop);
    std::printf("%lld sales; central copy %lld sales; %d failed rounds told while the server was down\n",
                static_cast<long long>(local.count), static_cast<long long>(central.count), failuresTold);
    const bool ok = !wrong && local == central && failuresTold >= minutes * 60 / 5 - 2;
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
