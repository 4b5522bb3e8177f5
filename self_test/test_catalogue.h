// self_test/test_catalogue.h: the program's list of self-tests, in their
// fixed order, under their names. A run of all tests runs them in this
// order, and the test view lists them so until the first test of a run
// has finished. The tests built so far stand in the list in their places
// of the full catalogue.
#pragma once

#include <functional>
#include <string>

namespace te {

// Receives one test: its name and its body.
using add_test_fn = std::function<void(std::string name, std::function<void()> body)>;

// Gives every self-test to `add`, in order.
void register_self_tests(const add_test_fn& add);

}  // namespace te
