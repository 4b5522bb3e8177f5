// render/opengl_probe.h: whether an OpenGL 3.3 core context can be made on
// this platform, learnt on a thread of its own. The first context a process
// makes loads the OpenGL driver (with Mesa's llvmpipe that is LLVM, a fifth
// of a second of linking); a probe started as soon as the application
// object exists lets that load run while the window is built, and the
// window's own context then finds the driver loaded. Started, asked and
// destroyed on the user-interface thread; a probe that is destroyed (or
// copied away) before its thread finished waits for it.
#pragma once

#include <chrono>
#include <future>
#include <utility>

namespace render {

class opengl_probe {
public:
    // Starts asking on a thread of its own. Needs the QGuiApplication, which
    // must outlive the probe's thread (the probe's last copy waits for it).
    static opengl_probe start();
    // A probe whose answer is `available` without asking: for windows that
    // must not use OpenGL, and for tests.
    static opengl_probe answered(bool available);
    // A probe that answers once `answer` is set: for tests.
    static opengl_probe waiting_for(std::shared_future<bool> answer) { return opengl_probe(std::move(answer)); }

    // True when the context could be made and is OpenGL 3.3 or newer;
    // waits for the probe's thread the first time.
    bool available() const { return m_answer.get(); }
    // True once the answer is known (available() then does not wait).
    bool has_answer() const { return m_answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    explicit opengl_probe(std::shared_future<bool> answer) : m_answer(std::move(answer)) {}

    std::shared_future<bool> m_answer;
};

}  // namespace render
