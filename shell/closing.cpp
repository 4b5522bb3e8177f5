// shell/closing.cpp: storage of the process-wide closing flag.
#include "shell/closing.h"

namespace te {

std::atomic<bool> is_closing{false};

}  // namespace te
