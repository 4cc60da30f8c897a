// check_layering <source-root>: fails when an #include line breaks the layering (include_rules.h).
#include <iostream>

#include "tests/layering/include_rules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: check_layering <source-root>\n";
        return 2;
    }
    return layering::runCheck(argv[1], std::cout);
}
