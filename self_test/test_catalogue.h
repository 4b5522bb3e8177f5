// self_test/test_catalogue.h: the program's list of self-tests, in their
// fixed order, under their names. A run of all tests runs them in this
// order, and the test view lists them so until the first test of a run
// has finished. Several tests share a name ("Should match", "Should
// search"): they run one body with different arguments.
#pragma once

#include <functional>
#include <string>

namespace te {

// Receives one test: its name and its body.
using add_test_fn = std::function<void(std::string name, std::function<void()> body)>;

// The number of self-tests register_self_tests gives.
inline constexpr int self_test_count = 135;

// Gives every self-test to `add`, in order.
void register_self_tests(const add_test_fn& add);

}  // namespace te
