// pacerun: the game executable. Parses the command line, builds the world and runs it.
#include <cstdio>

#include "app/run_options.h"
#include "app/session.h"

int main(int argc, char** argv) {
    app::RunOptions options;
    if (auto exitCode = app::parseRunOptions(argc, argv, options)) return *exitCode;
    return app::runSession(options);
}
