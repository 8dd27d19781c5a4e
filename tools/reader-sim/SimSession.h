#pragma once

#include "Ledger.h"
#include "SimOptions.h"
#include "SimReader.h"
#include "Transmitter.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>

namespace kavlo::sim {

class SimPty;

// The simulator's I/O loop: operator commands from standard input, the
// line on the pty master, the conversation log on standard output.
class SimSession {
public:
    SimSession(const SimPty& pty, const SimOptions& options);

    // Runs until "quit", the end of standard input, or SIGINT/SIGTERM.
    void run();
    // Makes SIGINT and SIGTERM end run() so the pty and the link are
    // cleaned up.
    static void InstallSignalHandlers();

private:
    using Clock = std::chrono::steady_clock;
    struct Answer {
        Clock::time_point due;
        std::string message;
    };

    bool readOperator();
    bool operatorLine(const std::string& line);
    void place(const std::string& arguments);
    void listCards();
    void readLine();
    void takeCommand();
    void sendDueAnswers();
    void answerSyncs();
    void setDelay(const std::string& arguments);
    void transmit(const std::string& message);
    int pollTimeoutMs() const;

    int m_master;
    SimOptions m_options;
    SimReader m_reader;
    Transmitter m_transmitter;
    std::string m_operatorInput;
    std::string m_command;
    Clock::time_point m_lastCommandByte;
    std::deque<Answer> m_answers;
    int m_answerCount = 0;
    int m_syncsWanted = 0;
    std::unique_ptr<Ledger> m_ledger;
};

} // namespace kavlo::sim
