#include "BigFile.h"

#include <memory>

namespace kavlo::bench {

test::TestDb& bigFile(test::TestDb::Kind kind)
{
    static std::unique_ptr<test::TestDb> files[2];
    auto& file = files[kind == test::TestDb::Kind::Schema ? 0 : 1];
    if (!file) {
        file = std::make_unique<test::TestDb>(kind);
        file->exec(QStringLiteral(
                       "BEGIN;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO customers(sRFID, sName, sAddress, sPhone) "
                       "SELECT printf('%08X', i * 7919), 'Holder ' || i, 'Street ' || i, '0917' || i FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO sales(rfid_no, fAmount, dDate) "
                       "SELECT printf('%08X', (i % %1 + 1) * 7919), 50, "
                       "datetime('2020-01-01', '+' || (i * 60) || ' seconds') FROM n;"
                       "COMMIT;")
                       .arg(kHolders)
                       .arg(kSales));
    }
    return *file;
}

} // namespace kavlo::bench
