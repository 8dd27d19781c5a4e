#include "card/PendingLoads.h"

#include "core/Numbers.h"


#include <cmath>

namespace kavlo::card {

namespace {

qint64 centavos(double pesos)
{
    return qint64(std::llround(pesos * 100));
}

} // namespace

const CardCommand* PendingLoads::unconfirmedFor(const QString& rfid) const
{
    const auto found = m_unconfirmed.find(rfid);
    return found == m_unconfirmed.end() ? nullptr : &found->second;
}

std::vector<CardCommand> PendingLoads::unconfirmed() const
{
    std::vector<CardCommand> commands;
    for (const auto& [rfid, command] : m_unconfirmed)
        commands.push_back(command);
    return commands;
}

void PendingLoads::send(const CardCommand& command)
{
    m_sent = command;
}

std::optional<Settlement> PendingLoads::giveUp()
{
    if (!m_sent)
        return std::nullopt;
    CardCommand command = std::move(*m_sent);
    m_sent.reset();
    m_unconfirmed[command.rfid] = command;
    return Settlement{Settlement::Outcome::Unconfirmed, command, {}};
}

std::vector<Settlement> PendingLoads::cardRecord(const QString& rfid, bool confirms, const QString& balance)
{
    std::vector<Settlement> settled;
    if (m_sent) {
        if (m_sent->rfid == rfid && confirms) {
            const auto shown = BalanceToFloat(balance);
            if (!shown || centavos(*shown) != centavos(m_sent->before + m_sent->value)) {
                // Not this command's answer: the late answer of an earlier
                // one (settled meanwhile) or a garbled record. The wait for
                // the real answer goes on; the time-out still ends it.
                return settled;
            }
            settled.push_back({Settlement::Outcome::Confirmed, *m_sent, balance});
            m_sent.reset();
            return settled;
        }
        // A record without the confirmation, or of another card: whether the
        // reader applied the command shows only in the card's next record.
        settled.push_back(*giveUp());
        if (settled.back().command.rfid == rfid)
            return settled;
    }
    const auto found = m_unconfirmed.find(rfid);
    if (found == m_unconfirmed.end())
        return settled;
    const CardCommand command = found->second;
    m_unconfirmed.erase(found);
    Settlement::Outcome outcome = Settlement::Outcome::Mismatch;
    if (const auto shown = BalanceToFloat(balance)) {
        if (centavos(*shown) == centavos(command.before + command.value))
            outcome = Settlement::Outcome::Applied;
        else if (centavos(*shown) == centavos(command.before))
            outcome = Settlement::Outcome::NotApplied;
    }
    settled.push_back({outcome, command, balance});
    return settled;
}

} // namespace kavlo::card
