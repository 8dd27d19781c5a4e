/*
 * Runs the simulator around one poll() on standard input and the pty master. Line bytes gather in
 * m_command until 100 ms pass without one; then takeCommand() hands them to SimReader and queues
 * any answer in m_answers with the delay then in force. sendDueAnswers() puts due answers on the
 * line through the Transmitter, which blocks while it paces them. Operator lines act on the reader
 * directly and transmit at once; stopRequested, set from the signal handler, ends the loop.
 */
#include "SimSession.h"

#include "Cents.h"
#include "Escapes.h"
#include "SimPty.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace kavlo::sim {

namespace {

// Written only by requestStop() from a signal handler, hence volatile sig_atomic_t; run() checks
// it once per turn.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

constexpr auto CommandSilence = std::chrono::milliseconds(100);

// One line of the conversation log, visible at once to whoever follows it.
void say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(const std::string& line)
{
    std::fprintf(stderr, "! %s\n", line.c_str());
}

std::optional<int> parseInt(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

SimSession::SimSession(const SimPty& pty, const SimOptions& options)
    : m_master(pty.master())
    , m_options(options)
    , m_transmitter(pty.master(),
                    LineShape{options.chunkBytes, options.chunkGapMs, options.noiseBytes},
                    options.seed)
{
    if (!options.ledgerPath.empty()) {
        m_ledger = std::make_unique<Ledger>(options.ledgerPath);
        // The hook is set only when a ledger exists, so m_ledger is never null when the hook runs.
        // It fires as the change is applied, before takeCommand() decides whether to drop the
        // answer, so the change behind a dropped answer still reaches the ledger.
        m_reader.setAppliedHook([this](const SimCard& card, std::int64_t change) {
            m_ledger->applied(card.rfid, change, card.cents);
        });
    }
}

void SimSession::InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: poll() must return
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // Ignored so that writing to a closed pipe fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void SimSession::run()
{
    while (!stopRequested) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {m_master, POLLIN, 0}};
        // An interrupting signal makes poll() fail with EINTR, and the loop goes round and sees
        // stopRequested; any other poll() error ends the session.
        if (::poll(fds, 2, pollTimeoutMs()) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN)
            readLine();
        // The line is read first, so bytes already waiting count toward the command before
        // operator lines run. A false return from readOperator() (quit or end of input) leaves the
        // loop at once.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !readOperator())
            break;
        takeCommand();
        sendDueAnswers();
        answerSyncs();
    }
}

int SimSession::pollTimeoutMs() const
{
    std::optional<Clock::time_point> next;
    if (!m_command.empty())
        next = m_lastCommandByte + CommandSilence;
    if (!m_answers.empty())
        next = next ? std::min(*next, m_answers.front().due) : m_answers.front().due;
    if (!next)
        return -1;
    // Rounded up so that poll() does not wake just short of the deadline and spin; a deadline
    // already passed gives 0. For example, with the last command byte 30 ms ago and no answers
    // queued, the wait is 70 ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
    return int(std::max<std::int64_t>(wait.count(), 0));
}

bool SimSession::readOperator()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    // Zero bytes means end of standard input, which ends the session like quit.
    if (got == 0)
        return false;
    m_operatorInput.append(chunk, std::size_t(got));
    std::size_t end;
    while ((end = m_operatorInput.find('\n')) != std::string::npos) {
        std::string line = m_operatorInput.substr(0, end);
        m_operatorInput.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!operatorLine(line))
            return false;
    }
    return true;
}

bool SimSession::operatorLine(const std::string& line)
{
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return true;
    const std::size_t wordEnd = std::min(line.find(' ', start), line.size());
    const std::string word = line.substr(start, wordEnd - start);
    // rest starts after the single space that ends the word, so "send  AB" sends " AB" and the
    // text is kept as typed.
    const std::string rest = wordEnd < line.size() ? line.substr(wordEnd + 1) : std::string();

    if (word == "quit")
        return false;
    if (word == "place")
        place(rest);
    else if (word == "remove")
        transmit(m_reader.remove());
    else if (word == "cards")
        listCards();
    else if (word == "delay")
        setDelay(rest);
    else if (word == "sync")
        ++m_syncsWanted;
    else if (word == "send") {
        const auto bytes = UnescapeText(rest);
        if (bytes && !bytes->empty())
            transmit(*bytes);
        else
            complain("send takes a text; escapes are \\r \\n \\t \\\\ \\xHH");
    } else
        complain("unknown command '" + word + "' (place, remove, send, cards, delay, sync, quit)");
    return true;
}

void SimSession::place(const std::string& arguments)
{
    std::istringstream words(arguments);
    std::string rfid, typeText, balanceText, extra;
    // Words are split on any whitespace, and a fourth word makes the line invalid. Syntax is
    // checked here and the type's range in SimReader::place, so "place 04A1 7" parses but prints
    // "! place: the card type is 0, 1, 2 or 3".
    words >> rfid >> typeText >> balanceText >> extra;

    std::optional<int> type;
    std::optional<std::int64_t> cents;
    if (!typeText.empty() && !(type = parseInt(typeText))) {
        complain("place RFID [TYPE [BALANCE]]: TYPE is 0 to 3");
        return;
    }
    if (!balanceText.empty() && !(cents = ParseCents(balanceText))) {
        complain("place RFID [TYPE [BALANCE]]: BALANCE is pesos, e.g. 150 or 150.25");
        return;
    }
    if (rfid.empty() || !extra.empty()) {
        complain("place RFID [TYPE [BALANCE]]");
        return;
    }
    try {
        transmit(m_reader.place(rfid, type, cents));
    } catch (const std::invalid_argument& error) {
        complain(std::string("place: ") + error.what());
    }
}

void SimSession::setDelay(const std::string& arguments)
{
    // The whole rest must be the number, so "delay 50 " with a trailing blank is refused. Only
    // answers queued afterwards get the new delay, because each answer's due time is fixed when it
    // is queued.
    const std::optional<int> ms = parseInt(arguments);
    if (!ms || *ms < 0) {
        complain("delay MS: a whole number from 0");
        return;
    }
    m_options.delayMs = *ms;
}

void SimSession::answerSyncs()
{
    // Whoever asked waits for the line to fall quiet: nothing half received,
    // nothing still to be sent.
    if (m_syncsWanted == 0 || !m_command.empty() || !m_answers.empty())
        return;
    for (; m_syncsWanted > 0; --m_syncsWanted)
        say("# synced");
}

void SimSession::listCards()
{
    const SimCard* onReader = m_reader.cardOnReader();
    if (m_reader.cards().empty())
        say("# no cards");
    for (const SimCard& card : m_reader.cards()) {
        say("# " + card.rfid + " type " + std::to_string(card.type) + " balance "
            + FormatCents(card.cents) + (&card == onReader ? " (on the reader)" : ""));
    }
}

void SimSession::readLine()
{
    char chunk[4096];
    ssize_t got;
    // The master is non-blocking, so this loop drains what is waiting and stops when read() fails
    // with EAGAIN. Every chunk moves the silence deadline forward.
    while ((got = ::read(m_master, chunk, sizeof chunk)) > 0) {
        m_command.append(chunk, std::size_t(got));
        m_lastCommandByte = Clock::now();
    }
}

void SimSession::takeCommand()
{
    if (m_command.empty() || Clock::now() - m_lastCommandByte < CommandSilence)
        return;
    const std::string command = std::exchange(m_command, std::string());
    say("< " + EscapeBytes(command));
    const std::optional<std::string> answer = m_reader.command(command);
    if (!answer)
        return;
    // Only commands that draw an answer are counted, and a dropped answer counts too, so --drop 2
    // drops the second answer whatever became of the first.
    ++m_answerCount;
    const auto& drops = m_options.dropAnswers;
    if (std::find(drops.begin(), drops.end(), m_answerCount) != drops.end()) {
        say("# dropped answer " + std::to_string(m_answerCount) + ": " + EscapeBytes(*answer));
        return;
    }
    m_answers.push_back({Clock::now() + std::chrono::milliseconds(m_options.delayMs), *answer});
}

void SimSession::sendDueAnswers()
{
    while (!m_answers.empty() && m_answers.front().due <= Clock::now()) {
        // Copied before pop_front(), which would otherwise leave a reference dangling.
        const std::string message = m_answers.front().message;
        m_answers.pop_front();
        transmit(message);
    }
}

void SimSession::transmit(const std::string& message)
{
    // The log shows the framed bytes, noise included, before send() blocks while they go out.
    const std::string bytes = m_transmitter.frame(message);
    say("> " + EscapeBytes(bytes));
    m_transmitter.send(bytes);
}

} // namespace kavlo::sim
