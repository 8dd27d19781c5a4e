#pragma once

#include "store/Holder.h"

#include <QString>

#include <optional>

namespace kavlo::store {

class Connection;

// The holder of the card on the reader, as the holder boxes show and edit
// it: found by its RFID, filed when the card is new, and the operator's
// changes to name, address and phone kept until they are saved.
//
// A change that cannot be saved (a lock, a read-only file) stays pending and
// is tried again by the next save; so is a new holder that could not be
// filed, which the next show() files first.
class Holders {
public:
    explicit Holders(Connection& conn);

    // Shows the card's holder. Saves the pending changes of the holder shown
    // before (or files it), then looks the card up: a holder on file is shown
    // for editing (true); a card not on file gets a new holder named
    // `newHolderName` with "-" as address and phone (false). Throws
    // StoreError; a failed save leaves the previous holder shown with its
    // changes, a failed lookup shows none, a failed filing shows the new
    // holder not yet on file.
    bool show(const QString& rfid, const QString& newHolderName);
    // Saves the pending changes of the holder on file, if any. Throws
    // StoreError and keeps them pending.
    void saveEdits();
    // Saves the pending changes, then shows no holder. Throws as saveEdits,
    // and then keeps the holder shown.
    void close();

    // The holder shown, with the operator's changes; null while none is.
    const Holder* shown() const { return m_shown ? &*m_shown : nullptr; }
    // Whether the holder shown is in the file (false when filing it failed).
    bool onFile() const { return m_shown && m_shown->id != 0; }
    // The operator's text for a field of the holder shown; kept pending
    // until saved. Ignored while no holder is shown.
    void edit(HolderField field, const QString& text);
    bool hasPendingEdits() const { return !m_edited.empty(); }

private:
    // What the previous holder still needs written: its changes, or itself.
    void settle();

    Connection& m_conn;
    std::optional<Holder> m_shown;
    HolderFields m_edited;
};

} // namespace kavlo::store
