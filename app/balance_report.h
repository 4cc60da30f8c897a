#pragma once
// The balance report of a run (--balance-report DIR): DIR/levels.csv, the rows the recorder kept
// (see balance_csv.h), and DIR/levels.png, their plot; and the plot of saved tables side by side
// (--plot-balance OUT.png A.csv B.csv ...).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/balance_recorder.h"

namespace app {

class BalanceReport {
public:
    // Makes DIR and checks that a file can be written in it, so a long run never finds out at
    // its end. Nullopt, with `error` naming the folder and the reason, when it cannot.
    static std::optional<BalanceReport> open(const std::filesystem::path& dir, std::string& error);

    BalanceRecorder& recorder() { return recorder_; }

    // Writes levels.csv, then draws levels.png from it; each file goes to a side file first and
    // is moved into place once complete. The table is written even when the plot cannot be drawn.
    // False, with an error line (which --quiet keeps on standard error), when a file could not be
    // written or the run reached no level (the game scene never started).
    bool write() const;

private:
    explicit BalanceReport(std::filesystem::path dir) : dir_(std::move(dir)) {}

    std::filesystem::path dir_;
    BalanceRecorder recorder_;
};

// Draws the tables in `csvs` into one plot at `png`, one line per table. Exit status: 0 when it
// was written, 1 when it could not be drawn or written, 2 when a table was refused (it cannot be
// opened or lacks the header; nothing is drawn).
int plotBalanceFiles(const std::filesystem::path& png,
                     const std::vector<std::filesystem::path>& csvs);

}  // namespace app
