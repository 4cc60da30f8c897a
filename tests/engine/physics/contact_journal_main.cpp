// Prints the pile-up's journal, one line per callback: the contact-order test compares a fresh
// process's journal with the ones its own worlds wrote.
#include <cstdio>

#include "tests/engine/physics/contact_journal.h"

int main() {
    for (const std::string& line : contact_journal::runPileUp()) std::printf("%s\n", line.c_str());
    return 0;
}
