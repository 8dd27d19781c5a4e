#pragma once

#include <QString>

#include <functional>
#include <string>

namespace kavlo::test {

// Runs `body` where the database file at `path` (in directory `dir`) can be
// read but not written, and hands back the text it returned.
//
// As root, permissions do not stop writes, so the body runs in a forked
// child that first becomes user nobody (65534); the directory and the file
// are made readable for it. Otherwise the file is made read-only for the
// body and writable again afterwards.
struct ReadOnlyRun {
    bool ran = false;
    std::string output;     // what body returned, when it ran
    std::string skipReason; // why it could not run
};

ReadOnlyRun runWithReadOnlyFile(const QString& dir, const QString& path,
                                const std::function<std::string()>& body);

} // namespace kavlo::test
