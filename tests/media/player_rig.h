// tests/media/player_rig.h: a player with everything it needs for a test:
// its own run context, a clock on a hand-moved time, the fake sound device
// and a count of state changes. Tests drive the three thread passes by
// hand, so nothing waits on real time.
#pragma once

#include "foundation/app_context.h"
#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/av_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

inline te::file_path player_fixture(const char* name)
{
    return te::file_path(std::string(TSV_FIXTURES_DIR) + "/player/" + name);
}

inline te::file_path av_fixture_file(const char* name)
{
    return te::file_path(std::string(TSV_FIXTURES_DIR) + "/av/" + name);
}

struct player_rig {
    double now = 1000.0;  // seconds on the hand-moved clock
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::av_clock clock{[this] { return now; }};
    te::fake_audio_output device;
    int state_changes = 0;
    std::function<void()> on_state_change;  // runs after the count, when set
    te::av_player player{context, clock,
                         [this] {
                             ++state_changes;
                             if (on_state_change)
                                 on_state_change();
                         },
                         device};

    // One pass of each thread, read first.
    void pass()
    {
        player.read_pass();
        player.video_pass();
        player.audio_pass();
    }

    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }

    // Opens the fixture `name` playing and runs `n` passes (enough to
    // buffer a second of sound and start the card). False when it did not
    // open.
    bool start(const char* name, int n = 12)
    {
        if (!player.open(player_fixture(name), 0, true))
            return false;
        passes(n);
        return true;
    }

    // The card plays `seconds` of sound and the clock moves on as much;
    // then one audio pass answers the crossings.
    void play_card(double seconds)
    {
        now += seconds;
        const int rate = device.rate();
        device.play(static_cast<std::size_t>(seconds * rate) * 4);
        pass();
    }
};
