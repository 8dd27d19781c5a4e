#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kavlo::sim {

// The reader's own account of what it did to the cards: one line per
// change a command applied, "RFID CHANGE BALANCE" in pesos with two
// decimals ("04A1 +50.00 200.00", "04A1 -200.00 0.00"), written at once so
// a program checking the money can read it while the simulator runs.
class Ledger {
public:
    // Creates the file, or empties it. Throws std::runtime_error when it
    // cannot be written.
    explicit Ledger(const std::string& path);
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    void applied(const std::string& rfid, std::int64_t changeCents, std::int64_t balanceCents);

    // One change as the ledger holds it.
    struct Entry {
        std::string rfid;
        std::int64_t changeCents = 0;
        std::int64_t balanceCents = 0;
        bool operator==(const Entry&) const = default;
    };

    static std::string Line(const std::string& rfid, std::int64_t changeCents, std::int64_t balanceCents);
    // Reads back a line Line() wrote, with or without its line end. Nothing
    // when it is not one: three fields split by single spaces, the change
    // signed ('+' or '-'), both amounts as ParseCents takes them.
    static std::optional<Entry> Read(std::string_view line);

private:
    std::FILE* m_file;
};

} // namespace kavlo::sim
