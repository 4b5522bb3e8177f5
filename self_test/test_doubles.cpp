/*
 * Answers each call with a fresh folder set, left empty without test data.
 */
#include "self_test/test_doubles.h"

#include "self_test/fixtures.h"

namespace te {

te::index_folders test_state_strategy::index_folders()
{
    te::index_folders folders;
    if (test_data_found())
        folders.included.insert(test_data_folder());
    return folders;
}

}  // namespace te
