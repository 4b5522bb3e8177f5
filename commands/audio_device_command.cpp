// commands/audio_device_command.cpp: an entry of the "Audio output
// devices" menu: the player plays on the device the last such menu listed
// under that number; a number it did not list does nothing.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "media/av_player.h"
#include "shell/view_state.h"

namespace te {
namespace {

class audio_device_command final : public command_i {
public:
    explicit audio_device_command(int number) : m_number(number) {}
    void invoke(view_state& state) override
    {
        const auto& devices = state.media().audio_devices();
        if (const auto found = devices.find(m_number); found != devices.end())
            state.media().player().select_audio_device(found->second);
    }

private:
    const int m_number;  // the entry's position in the menu
};

}  // namespace

std::shared_ptr<command_i> make_audio_device_command(int number)
{
    return std::make_shared<audio_device_command>(number);
}

}  // namespace te
