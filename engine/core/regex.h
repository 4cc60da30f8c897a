#pragma once
// <regex>, for every file of the project that matches text with it.
// GCC 12's libstdc++ regex compiler moves NFA states whose std::function member is unused for
// their opcode, and under -fsanitize=address GCC reports those moves as maybe-uninitialized reads
// (GCC bug 105616). The warning is silenced for the library's code only; ours keeps it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
