// shell/owner_window.cpp: storage of the process-wide owner window.
#include "shell/owner_window.h"

#include <atomic>

namespace te {
namespace {

std::atomic<QWidget*> main_window{nullptr};

}  // namespace

QWidget* owner_window()
{
    return main_window.load();
}

void set_owner_window(QWidget* window)
{
    main_window.store(window);
}

}  // namespace te
