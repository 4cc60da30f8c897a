// Contact callbacks follow an order that belongs to the world: the same pile-up gives the same
// journal in successive worlds of one process (whose objects reuse the process's handle slots in
// another order) and in a fresh process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "tests/engine/physics/contact_journal.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::string freshProcessJournal() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(CONTACT_JOURNAL_EXE, "r"), pclose);
    if (!pipe) return "cannot start " CONTACT_JOURNAL_EXE;
    std::string text;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        text.append(buffer.data(), n);
    return text;
}

TEST(ContactOrder, APileUpReplaysTheSameInSuccessiveWorldsAndInAFreshProcess) {
    const std::vector<std::string> first = contact_journal::runPileUp();
    // Several callbacks in one step, or the order would hold by chance.
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(joined(first), joined(contact_journal::runPileUp()));
    EXPECT_EQ(joined(first), freshProcessJournal());
    EXPECT_NE(joined(first), joined(contact_journal::runPileUp(6))) << "the seed shapes the pile";
}

}  // namespace
