#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavlo::sim {

// The simulator's command line.
struct SimOptions {
    std::string linkPath;          // --link: a symlink to the device end
    int chunkBytes = 0;            // --chunk: send messages in pieces of N bytes
    int chunkGapMs = 0;            // --chunk-gap: pause between pieces
    int noiseBytes = 0;            // --noise: random bytes before each message
    std::uint32_t seed = 1;        // --seed: for the noise
    std::vector<int> dropAnswers;  // --drop: answers (counted from 1) never sent
    int delayMs = 0;               // --delay: answers leave this much later
    std::string ledgerPath;        // --ledger: every applied change, one a line
    bool help = false;
};

// Throws std::invalid_argument, with a message for the user, on a bad line.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

std::string SimHelp(const std::string& program);

} // namespace kavlo::sim
