// shell/instance_listener.h: hears later starts of the program from the
// user-interface loop (platform/instance_channel.h): each argument handed
// over goes to `open`, which brings the main window forward and opens it
// there. User-interface thread only.
#pragma once

#include "platform/instance_channel.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <string>

namespace te {

class instance_listener final : public QObject {
public:
    using open_fn = std::function<void(const std::string& argument)>;

    // Hears `channel`, which listens and outlives the object, and calls
    // `open` (not empty) with each argument a later start hands over.
    instance_listener(platform::instance_channel& channel, open_fn open, QObject* parent = nullptr);

private:
    void on_ready();

    platform::instance_channel& m_channel;
    open_fn m_open;
    QSocketNotifier m_notifier;
};

}  // namespace te
