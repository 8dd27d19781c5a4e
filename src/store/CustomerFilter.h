#pragma once

#include <QString>

#include <optional>

namespace kavlo::store {

// The one filter form the holder cursor understands:
//   <column> = '<literal>'
// with a column of table customers and two single quotes standing for one
// inside the literal. A row passes when the column's text equals the literal
// exactly (same characters, same case, whole length); NULL never passes.
struct CustomerFilter {
    int column = 0;  // index into CustomerRow::kColumns
    QString literal; // quotes undoubled

    // nullopt for a blank text (no filter); throws StoreError for a text
    // that is not of the form above.
    static std::optional<CustomerFilter> parse(const QString& text);

    // The condition for a WHERE clause, with the literal as parameter ?1.
    QString condition() const;

    bool operator==(const CustomerFilter&) const = default;
};

} // namespace kavlo::store
