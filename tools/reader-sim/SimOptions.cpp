/*
 * Turns the simulator's arguments into SimOptions and holds its help text. ParseSimOptions walks
 * the arguments in pairs of an option and its value; only -h and --help stand alone. number()
 * checks every numeric value, so a bad value ends parsing with std::invalid_argument carrying a
 * message meant for the user.
 */
#include "SimOptions.h"

#include <charconv>
#include <stdexcept>

namespace kavlo::sim {

namespace {

// Reads the whole of text as a decimal int no smaller than minimum, or throws naming the option.
// std::from_chars takes no leading blanks or '+', and a value beyond int's range fails with an
// error code. So "--chunk 0" (minimum 1), "--delay 5ms" (text left over) and "--noise +3" all
// throw.
int number(const std::string& option, const std::string& text, int minimum)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(minimum));
    return value;
}

} // namespace

SimOptions ParseSimOptions(const std::vector<std::string>& args)
{
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        // Every option other than help takes the next argument as its value, whatever that
        // argument looks like: "--link --help" makes the link path "--help". An unknown option
        // given last lands here rather than at the final else, which is why the message joins both
        // cases.
        if (i + 1 == args.size())
            throw std::invalid_argument("unknown option or missing value: " + option);
        // Advancing i here makes the loop step past the value as well as the option.
        const std::string& value = args[++i];
        // Each branch overwrites its field, so a repeated option keeps its last value; only --drop
        // appends, which lets several answers be dropped. --seed is read as an int of at least 0
        // before its conversion, so a seed can only reach INT_MAX.
        if (option == "--link")
            options.linkPath = value;
        else if (option == "--chunk")
            options.chunkBytes = number(option, value, 1);
        else if (option == "--chunk-gap")
            options.chunkGapMs = number(option, value, 0);
        else if (option == "--noise")
            options.noiseBytes = number(option, value, 0);
        else if (option == "--seed")
            options.seed = std::uint32_t(number(option, value, 0));
        else if (option == "--drop")
            options.dropAnswers.push_back(number(option, value, 1));
        else if (option == "--delay")
            options.delayMs = number(option, value, 0);
        else if (option == "--ledger")
            options.ledgerPath = value;
        else
            throw std::invalid_argument("unknown option: " + option);
    }
    return options;
}

std::string SimHelp(const std::string& program)
{
    // Everything after the program name is one raw string literal, so the escapes listed under
    // send (\r, \xHH) appear as typed rather than as control bytes.
    return "Usage: " + program + R"( [options]

A stand-in for the RFID card reader/writer on Kavlo's serial line. It opens
a pseudo-terminal and prints the path of the device end (the end Kavlo
opens) as its first line of output. Output is paced like a 9600 baud line,
and a message starts no sooner than 150 ms after the one before ended.

Options:
  --link PATH       also make PATH a symlink to the device end (removed at exit)
  --chunk N         send every message in pieces of N bytes ...
  --chunk-gap MS    ... with MS milliseconds between the pieces (100 or more
                    makes Kavlo see the pieces as separate messages)
  --noise N         put N random bytes (never ':') before every message; they
                    land in field 0 of a card record
  --seed S          seed for the noise bytes (default 1)
  --drop N          never send the Nth answer to a command (counted from 1;
                    may be given more than once)
  --delay MS        send answers to commands MS milliseconds late
  --ledger FILE     write every change a command applied to FILE, one a line:
                    "RFID CHANGE BALANCE" in pesos (04A1 +50.00 200.00);
                    the file is emptied first
  -h, --help        this text
  --version         the version

Commands on standard input, one per line:
  place RFID [TYPE [BALANCE]]  lay a card on the reader and send its record.
                    An unknown RFID makes a new card (type 0, balance 0 unless
                    given); for a known one, TYPE and BALANCE replace its own.
                    TYPE is 0 Staff/Customer, 1 Admin, 2 Setup, 3 SuperAdmin;
                    BALANCE is pesos, e.g. 150 or 150.25.
  remove            take the card away and send NOCARD
  send TEXT         send TEXT as it stands; \r \n \t \\ and \xHH are escapes
  cards             list the cards the reader knows
  delay MS          send the answers to commands from now on MS milliseconds
                    late (replaces --delay)
  sync              print "# synced" once no command is being received and
                    every answer is sent (or dropped)
  quit              end (so does the end of standard input)

Messages sent:
  ID:RFID:TYPE:BALANCE   card record, when a card is placed or a load refused
  NL:RFID:TYPE:BALANCE   card record confirming an applied load
  NOCARD                 when the card is taken away
  Fields are separated by ':'; BALANCE has two decimals and '.', e.g.
  ID:04A1:0:150.00. A message ends with silence; nothing else terminates it.

Commands from the line: the bytes that arrive before 100 ms of silence form
one command. "addLoad=" followed by a signed decimal number (addLoad=150,
addLoad=-50, addLoad=-150.00) changes the balance of the card on the reader
by that many pesos if the balance stays zero or more, answering NL:...;
otherwise the balance stays and the answer is a plain ID:... record. With no
card on the reader, or for anything else, there is no answer.

Output, one line each, flushed at once:
  <path of the device end>      first line
  > MESSAGE                     a message sent (bytes escaped as above)
  < COMMAND                     a command received
  # ...                         anything else (card lists, dropped answers)
)";
}

} // namespace kavlo::sim
