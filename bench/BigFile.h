#pragma once

#include "common/TestDb.h"

namespace kavlo::bench {

// A shop's file that has grown large: 100,000 card holders and 1,000,000
// sales, made once per run for each kind of file (with the indexes of
// db/schema.sql, or bare).
constexpr int kHolders = 100'000;
constexpr int kSales = 1'000'000;

test::TestDb& bigFile(test::TestDb::Kind kind);

} // namespace kavlo::bench
