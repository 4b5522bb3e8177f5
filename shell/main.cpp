// shell/main.cpp: the program's entry point.
// The main window does not exist yet; until it does, the program reports its
// name and version and what it was asked to open, and exits.
#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("Tessavorin %s\n", TSV_VERSION);
    if (argc > 1)
        std::printf("The browsing window is not built yet; cannot open %s.\n", argv[1]);
    return 0;
}
