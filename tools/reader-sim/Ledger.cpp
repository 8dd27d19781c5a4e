#include "Ledger.h"

#include "Cents.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kavlo::sim {

Ledger::Ledger(const std::string& path)
    : m_file(std::fopen(path.c_str(), "w"))
{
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
    std::fflush(m_file);
}

std::string Ledger::Line(const std::string& rfid, std::int64_t changeCents, std::int64_t balanceCents)
{
    return rfid + ' ' + (changeCents < 0 ? "" : "+") + FormatCents(changeCents) + ' ' + FormatCents(balanceCents);
}

} // namespace kavlo::sim
