/*
 * Builds each kind of large sample file once per process and then hands it back again; the
 * function-local static array keeps both files alive to the end of the run.
 */
#include "BigFile.h"

#include "store/SampleData.h"

#include <memory>

namespace kavlo::bench {

test::TestDb& bigFile(test::TestDb::Kind kind)
{
    static std::unique_ptr<test::TestDb> files[2];
    // Schema files use slot 0, and any other kind shares slot 1.
    auto& file = files[kind == test::TestDb::Kind::Schema ? 0 : 1];
    if (!file) {
        file = std::make_unique<test::TestDb>(kind);
        store::SampleData data;
        data.holders = kHolders;
        data.address = QStringLiteral("Street %d");
        data.phone = QStringLiteral("0917%d");
        data.sales = kSales;
        data.amount = 50;
        data.firstDate = QStringLiteral("2020-01-01");
        data.spanSeconds = qint64(kSales) * 60; // a sale a minute
        file->addSampleData(data);
    }
    return *file;
}

} // namespace kavlo::bench
