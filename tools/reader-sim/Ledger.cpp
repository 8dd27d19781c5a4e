/*
 * Keeps a text ledger of balance changes, one line per change: RFID, signed change and resulting
 * balance, in pesos with two decimals. The constructor opens the file for writing, truncating it,
 * and throws if it can't. applied appends and flushes a line built by Line, and Read parses such a
 * line back into an Entry.
 */
#include "Ledger.h"

#include "Cents.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kavlo::sim {

Ledger::Ledger(const std::string& path)
    : m_file(std::fopen(path.c_str(), "w"))
{
    // Throwing here means a Ledger always holds an open file, which the destructor relies on.
    if (!m_file)
        throw std::runtime_error("cannot write the ledger " + path + ": " + std::strerror(errno));
}

Ledger::~Ledger()
{
    std::fclose(m_file);
}

void Ledger::applied(const std::string& rfid, std::int64_t changeCents, std::int64_t balanceCents)
{
    const std::string line = Line(rfid, changeCents, balanceCents) + '\n';
    std::fputs(line.c_str(), m_file);
    // Flushing after each line keeps the file current if the process ends without closing it.
    std::fflush(m_file);
}

std::string Ledger::Line(const std::string& rfid, std::int64_t changeCents, std::int64_t balanceCents)
{
    // FormatCents writes any minus itself, so only non-negative changes get "+": rfid 04A1, change
    // 15000 and balance 20000 give "04A1 +150.00 200.00".
    return rfid + ' ' + (changeCents < 0 ? "" : "+") + FormatCents(changeCents) + ' ' + FormatCents(balanceCents);
}

std::optional<Ledger::Entry> Ledger::Read(std::string_view line)
{
    // Trailing CR and LF are dropped, so lines read with either ending parse alike.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const std::size_t first = line.find(' ');
    // A leading space would mean an empty RFID, and no space means there are no other fields.
    if (first == 0 || first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view change = line.substr(first + 1, second - first - 1);
    // The change must carry its sign, as Line always writes one; the balance after the second
    // space may be unsigned.
    if (change.empty() || (change.front() != '+' && change.front() != '-'))
        return std::nullopt;
    const std::optional<std::int64_t> changeCents = ParseCents(change);
    const std::optional<std::int64_t> balanceCents = ParseCents(line.substr(second + 1));
    if (!changeCents || !balanceCents)
        return std::nullopt;
    return Entry{std::string(line.substr(0, first)), *changeCents, *balanceCents};
}

} // namespace kavlo::sim
