// shell/wait_registry.cpp: the registry served through socket notifiers.
#include "shell/wait_registry.h"

#include <QSocketNotifier>

#include <stdexcept>

namespace te {

wait_registry::wait_registry() = default;
wait_registry::~wait_registry() = default;

void wait_registry::assign(std::vector<std::pair<platform::event*, reaction>> entries)
{
    // Inside serve a notifier may be the one whose signal is running: keep
    // it, silent, until serve has returned.
    for (entry& old : m_entries) {
        if (m_depth == 0)
            break;
        old.notifier->setEnabled(false);
        m_retired.push_back(std::move(old.notifier));
    }
    m_entries.clear();
    m_entries.reserve(entries.size());
    for (auto& [event, react] : entries) {
        if (event->mode() != platform::reset_mode::automatic)
            throw std::invalid_argument("wait_registry: a latched event would be served for ever");
        auto notifier = std::make_unique<QSocketNotifier>(event->native_handle(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { serve(); });
        m_entries.push_back({event, std::make_shared<reaction>(std::move(react)), std::move(notifier)});
    }
}

void wait_registry::serve()
{
    ++m_depth;
    struct leave_scope {
        wait_registry& registry;
        ~leave_scope()
        {
            if (--registry.m_depth != 0)
                return;
            for (auto& notifier : registry.m_retired)
                notifier.release()->deleteLater();
            registry.m_retired.clear();
        }
    } scope{*this};
    for (std::size_t i = 0; i < m_entries.size();) {
        if (!m_entries[i].event->try_wait()) {
            ++i;
            continue;
        }
        // A copy: the reaction may replace the table.
        const std::shared_ptr<reaction> react = m_entries[i].react;
        (*react)();
        i = 0;
    }
}

}  // namespace te
