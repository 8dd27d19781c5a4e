/*
 * Caches sample files by name and kind for the whole run: each is built and filled once, then
 * shared by every later call.
 */
#include "SampleFiles.h"

#include <map>
#include <memory>
#include <utility>

namespace kavlo::bench {

test::TestDb& SampleFile(const std::string& name, const test::SampleData& data, test::TestDb::Kind kind, bool* made)
{
    static std::map<std::pair<std::string, test::TestDb::Kind>, std::unique_ptr<test::TestDb>> files;
    // operator[] inserts a null pointer for an unseen key, so null means this call must build the
    // file.
    auto& file = files[{name, kind}];
    if (made)
        *made = !file;
    if (!file) {
        file = std::make_unique<test::TestDb>(kind);
        file->addSampleData(data);
    }
    return *file;
}

test::TestDb& bigFile(test::TestDb::Kind kind)
{
    return SampleFile("card record", test::SampleData::cardRecordFile(kHolders, kSales), kind);
}

} // namespace kavlo::bench
