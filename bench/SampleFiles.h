#pragma once

#include "common/TestDb.h"
#include "common/SampleData.h"

#include <string>

namespace kavlo::bench {

// A file of the kind holding data, made the first time name and kind are
// asked for and kept for the rest of the run; made tells whether this call
// made it.
test::TestDb& SampleFile(const std::string& name, const test::SampleData& data,
                         test::TestDb::Kind kind = test::TestDb::Kind::Schema, bool* made = nullptr);

// A shop's file that has grown large: 100,000 card holders and 1,000,000
// sales.
constexpr int kHolders = 100'000;
constexpr int kSales = 1'000'000;

// The large file for a card record (test::SampleData::cardRecordFile),
// with the indexes of db/schema.sql or bare.
test::TestDb& bigFile(test::TestDb::Kind kind);

} // namespace kavlo::bench
