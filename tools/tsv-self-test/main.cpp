// tools/tsv-self-test: the program's built-in self-test without the rest of
// the program, for CI: `tsv-self-test [--filter NAME]` is `tessavorin
// --self-test [--filter NAME]` (see shell/self_tests.h). The test data
// folder is "test" beside this executable.
#include "shell/self_tests.h"

int main(int argc, char** argv)
{
    return te::run_self_test(argc, argv);
}
