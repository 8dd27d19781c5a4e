#pragma once

#include "store/Connection.h"
#include "store/Holders.h"
#include "store/Sales.h"
#include "store/SqliteError.h"

#include <QString>

#include <string>

namespace kavlo::test {

// The store on one file as the counter holds it: one connection (opened
// by its first use), the sales and the card holders on it.
struct Store {
    explicit Store(const QString& path) { UConn.setDatabase(path); }

    store::Connection UConn;
    store::Sales sales{UConn};
    store::Holders holders{UConn};
};

// what() of the StoreError that f throws, or "no error".
template <typename F>
std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const store::StoreError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace kavlo::test
