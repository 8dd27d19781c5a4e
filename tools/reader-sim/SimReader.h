#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavlo::sim {

struct SimCard {
    std::string rfid;
    int type = 0;             // 0 Staff/Customer, 1 Admin, 2 Setup, 3 SuperAdmin
    std::int64_t cents = 0;   // balance
};

// The reader/writer without its line: the cards it knows, the card lying
// on it, and what it answers. Every function returns the message the
// device sends, if any; pacing, faults and the line are the caller's.
//
// Messages:
//   "ID:<rfid>:<type>:<balance>"  card record (card placed, load refused)
//   "NL:<rfid>:<type>:<balance>"  card record confirming an applied load
//   "NOCARD"                      the card was taken away
// <balance> is pesos with two decimals and '.', e.g. "150.00".
class SimReader {
public:
    // Lays a card on the reader. An unknown RFID becomes a new card (type
    // 0, balance 0 unless given); a known one takes the type and balance
    // given. Throws std::invalid_argument for an RFID that is empty or
    // holds ':' or a control character or blank, or a type outside 0-3.
    std::string place(const std::string& rfid, std::optional<int> type = std::nullopt,
                      std::optional<std::int64_t> cents = std::nullopt);
    // Takes the card away (if any): "NOCARD".
    std::string remove();
    // A command as it came off the line. "addLoad=<amount>" changes the
    // balance of the card on the reader by that amount when the result is
    // not negative, answering "NL:..."; otherwise the balance stays and the
    // answer is a plain record. No card, or any other command: no answer.
    std::optional<std::string> command(std::string_view bytes);

    // Called for every change a command applied, with the card as it is
    // afterwards and the change in cents.
    using AppliedHook = std::function<void(const SimCard& card, std::int64_t change)>;
    void setAppliedHook(AppliedHook hook) { m_applied = std::move(hook); }

    const SimCard* cardOnReader() const;
    const std::vector<SimCard>& cards() const { return m_cards; }

    static std::string Record(const SimCard& card, bool loaded);

private:
    SimCard* find(const std::string& rfid);

    std::vector<SimCard> m_cards;
    std::optional<std::size_t> m_onReader; // index into m_cards
    AppliedHook m_applied;
};

} // namespace kavlo::sim
