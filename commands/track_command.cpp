// commands/track_command.cpp: an entry of the "Audio tracks" menu: the
// shown video or audio item is opened again with that audio track (and
// the best video stream) where it stands, playing when it played.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "media/av_clock.h"
#include "shell/view_state.h"

namespace te {
namespace {

class track_command final : public command_i {
public:
    explicit track_command(int track) : m_track(track) {}
    void invoke(view_state& state) override
    {
        media_display& media = state.media();
        media.clock().wanted_video_stream = -1;
        media.clock().wanted_audio_stream = m_track;
        if (!media.is_open())
            return;
        // Opened again where it stands now, not where it last stopped.
        const bool playing = media.plays();
        state.playback().remember_media_position(media.shown_item());
        state.playback().restart_media(playing);
    }

private:
    const int m_track;  // the stream number the menu listed
};

}  // namespace

std::shared_ptr<command_i> make_track_command(int track)
{
    return std::make_shared<track_command>(track);
}

}  // namespace te
