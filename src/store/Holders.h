#pragma once

#include "store/CustomerTable.h"

#include <QString>

#include <optional>

namespace kavlo::store {

class Connection;

// The card holders of the shop, through the holder cursor (uCustomers) that
// the holder boxes show and edit.
class Holders {
public:
    explicit Holders(Connection& conn);

    CustomerTable& cursor() { return uCustomers; }

    // Puts the card's holder on the cursor. The first holder row of the card
    // (lowest id) is opened for editing: true. A card not on file gets a new
    // holder named `newHolderName` with "-" as address and phone, left
    // browsing: false. Settling the cursor first saves the previous holder's
    // changes.
    bool show(const QString& rfid, const QString& newHolderName);
    // Saves the pending changes of the holder being edited, if any.
    void saveEdits();
    // Saves the pending changes, then closes the cursor.
    void close();

private:
    CustomerTable uCustomers;
};

} // namespace kavlo::store
