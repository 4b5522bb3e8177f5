// shell/media_queues.h: how the browsing state hands work to the player's
// command thread and to the media-preview thread. The run's services
// implement it; tests keep the posted work and run it when they like.
// Posting: any thread; the work runs on the thread that owns the queue.
#pragma once

#include "media/av_player.h"
#include "shell/latest_preview.h"

namespace te {

class media_queues_i {
public:
    virtual ~media_queues_i() = default;

    // Runs `command` on the player's command thread, after every command
    // posted before it.
    virtual void queue_player(av_player::command command) = 0;
    // Runs `request` on the media-preview thread with its decoder slot;
    // a request still waiting when a newer one comes is dropped.
    virtual void queue_media_preview(latest_preview::request request) = 0;
};

// Drops every command and request (tools without a player).
class null_media_queues final : public media_queues_i {
public:
    void queue_player(av_player::command) override {}
    void queue_media_preview(latest_preview::request) override {}
};

}  // namespace te
