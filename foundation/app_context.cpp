// foundation/app_context.cpp: building the state of one run.
#include "foundation/app_context.h"

#include <utility>

namespace te {

app_context::app_context(std::unique_ptr<platform::secret_backend_i> keyring) : secrets(std::move(keyring)) {}

}  // namespace te
