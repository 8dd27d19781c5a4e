#pragma once

#include <QString>

#include <optional>

namespace kavlo::store {

// The one filter form the holder cursor understands:
//   sRFID = '<literal>'
// with two single quotes standing for one inside the literal. A row passes
// when its sRFID equals the literal exactly (same characters, same case,
// whole length); NULL never passes.
struct CustomerFilter {
    QString literal; // quotes undoubled

    // The filter text for an RFID: sRFID = '...' with its quotes doubled.
    static QString forRfid(const QString& rfid);

    // nullopt for a blank text (no filter); throws StoreError for a text
    // that is not of the form above.
    static std::optional<CustomerFilter> parse(const QString& text);

    bool operator==(const CustomerFilter&) const = default;
};

} // namespace kavlo::store
