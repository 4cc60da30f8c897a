#pragma once
// Checks of command-line values that read the whole text and say, in one sentence, what the
// option accepts: "--frames expects a whole number from 1 to 100000000, not 'abc'".
#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

// A whole decimal number from min to max, nothing before or after it. The accepted text is
// handed on in plain decimal, so "010" means ten (CLI11 alone would read it as octal eight) and
// "0x10" is refused.
CLI::Validator wholeNumberIn(long long min, long long max);
CLI::Validator wholeNumberIn(std::uint64_t min, std::uint64_t max);

// A finite decimal number. Bounds are inclusive unless the flag says otherwise; `unit` ("seconds")
// follows the bounds in the message, `note` (may be empty) explains them.
struct NumberRange {
    double min = 0;
    bool minIncluded = true;
    double max = 0;
    std::string unit;
    std::string note;
};
CLI::Validator numberIn(NumberRange range);

// One of these words, exactly.
CLI::Validator oneOf(std::vector<std::string> words);

// One line for a refused command line: the option named first, then what went wrong, e.g.
// "--frames needs a value" instead of CLI11's "--frames: 1 required INT missing".
std::string sentenceFor(const CLI::ParseError& error);

}  // namespace app
