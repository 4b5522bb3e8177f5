// shell/instance_listener.cpp: later starts' arguments, from the event loop.
#include "shell/instance_listener.h"

#include "foundation/error_log.h"

#include <exception>

namespace te {

namespace {

// Brings messages from the instance channel into the event loop. The notifier watches the
// channel's native handle for reading, its activation calls on_ready, and that takes one message
// and passes it to m_open.
constexpr char ready_place[] = "void __thiscall instance_listener::on_ready(void)";

}  // namespace

instance_listener::instance_listener(platform::instance_channel& channel, open_fn open, QObject* parent)
    : QObject(parent),
      m_channel(channel),
      m_open(std::move(open)),
      m_notifier(channel.native_handle(), QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &instance_listener::on_ready);
}

void instance_listener::on_ready()
{
    try {
        // An empty optional means there is nothing to open, while an empty string still reaches
        // m_open.
        if (const std::optional<std::string> argument = m_channel.take_message())
            m_open(*argument);
    } catch (const std::exception& error) {
        log_exception(ready_place, error);
    }
}

}  // namespace te
