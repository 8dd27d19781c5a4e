/*
 * Keeps the reader's cards in a vector and the card on the reader as an index into it, so the
 * index survives a reallocation when place() adds a card. place() and remove() change what lies on
 * the reader. command() turns a line command into a change of balance, reports it to the applied
 * hook and builds the answer with Record().
 */
#include "SimReader.h"

#include "Cents.h"

#include <stdexcept>

namespace kavlo::sim {

namespace {

constexpr std::string_view LoadCommand = "addLoad=";

bool validRfid(const std::string& rfid)
{
    if (rfid.empty())
        return false;
    for (char c : rfid) {
        // Bytes from 0x80 up pass, because the cast makes them large rather than negative.
        if (c == ':' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// Trailing CR/LF or blanks, as a terminal program would add them.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    // Blanks are taken off both ends; any byte up to 0x20 counts as one.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string SimReader::place(const std::string& rfid, std::optional<int> type,
                             std::optional<std::int64_t> cents)
{
    if (!validRfid(rfid))
        throw std::invalid_argument("an RFID is one word without ':'");
    if (type && (*type < 0 || *type > 3))
        throw std::invalid_argument("the card type is 0, 1, 2 or 3");

    SimCard* card = find(rfid);
    if (!card) {
        m_cards.push_back(SimCard{rfid, 0, 0});
        card = &m_cards.back();
    }
    if (type)
        card->type = *type;
    if (cents)
        card->cents = *cents;
    m_onReader = std::size_t(card - m_cards.data());
    return Record(*card, false);
}

std::string SimReader::remove()
{
    m_onReader.reset();
    return "NOCARD";
}

std::optional<std::string> SimReader::command(std::string_view bytes)
{
    const std::string_view text = trimmed(bytes);
    if (!m_onReader || text.substr(0, LoadCommand.size()) != LoadCommand)
        return std::nullopt;
    const std::optional<std::int64_t> change = ParseCents(text.substr(LoadCommand.size()));
    if (!change)
        return std::nullopt;

    SimCard& card = m_cards[*m_onReader];
    // With a balance of 10000 cents, a change of -15000 gives -5000, so the card keeps its balance
    // and the answer is an ID: record. A change of 5000 stores 15000, calls the hook and answers
    // NL:.
    const std::int64_t balance = card.cents + *change;
    if (balance < 0)
        return Record(card, false);
    card.cents = balance;
    if (m_applied)
        m_applied(card, *change);
    return Record(card, true);
}

const SimCard* SimReader::cardOnReader() const
{
    return m_onReader ? &m_cards[*m_onReader] : nullptr;
}

std::string SimReader::Record(const SimCard& card, bool loaded)
{
    return std::string(loaded ? "NL:" : "ID:") + card.rfid + ':' + std::to_string(card.type) + ':'
        + FormatCents(card.cents);
}

SimCard* SimReader::find(const std::string& rfid)
{
    for (SimCard& card : m_cards) {
        if (card.rfid == rfid)
            return &card;
    }
    return nullptr;
}

} // namespace kavlo::sim
