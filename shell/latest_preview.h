// shell/latest_preview.h: the media-preview requests, of which only the
// newest runs. Posting a request replaces one that has not started yet and
// puts a runner on the preview queue; the runner takes the newest request
// out and runs it, and a runner that finds none does nothing. So of several
// requests made while the preview thread is busy, only the last runs, once.
// Every request receives the same decoder slot, so it may reuse the file
// its predecessor opened. post: any thread; the requests run on the
// thread that serves the queue.
#pragma once

#include "foundation/no_copy.h"
#include "foundation/task_queue.h"

#include <functional>
#include <memory>
#include <mutex>

namespace te {

struct av_format_decoder;

class latest_preview final : public no_copy {
public:
    using decoder_slot = std::shared_ptr<av_format_decoder>;
    using request = std::function<void(decoder_slot&)>;

    // Runners go on `queue`, which must outlive the object.
    explicit latest_preview(platform::task_queue& queue) : m_queue(queue) {}

    // Makes `r` the next request to run, dropping one still waiting, and
    // queues a runner. An empty `r` throws std::bad_function_call when run.
    void post(request r);

private:
    void run_newest();

    platform::task_queue& m_queue;
    std::mutex m_mutex;
    request m_waiting;        // under m_mutex
    bool m_has_waiting = false;
    decoder_slot m_decoder;   // the queue's thread only
};

}  // namespace te
