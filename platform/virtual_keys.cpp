// platform/virtual_keys.cpp: Qt keys to virtual-key numbers.
#include "platform/virtual_keys.h"

#include <Qt>

#include <utility>

namespace platform {
namespace {

// Keys that virtual_key does not compute from a range. Several Qt keys may share one number (Tab
// and Backtab, Return and Enter, Plus and Equal), so the table cannot be read backwards. Each Qt
// key stands here once, so the order of the rows does not matter.
constexpr std::pair<int, int> named_keys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},   {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},      {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},    {Qt::Key_Help, 0x2F},      {Qt::Key_Menu, 0x5D},
    {Qt::Key_Asterisk, 0x6A},  {Qt::Key_Plus, 0xBB},      {Qt::Key_Equal, 0xBB},     {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},     {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Back, 0xA6},      {Qt::Key_Forward, 0xA7},   {Qt::Key_VolumeMute, 0xAD}, {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},  {Qt::Key_MediaNext, 0xB0}, {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2}, {Qt::Key_MediaTogglePlayPause, 0xB3}, {Qt::Key_Refresh, 0xA8},
    {Qt::Key_Stop, 0xA9},      {Qt::Key_HomePage, 0xAC},
    // Keyboards of this desktop send play and pause apart; both toggle.
    {Qt::Key_MediaPlay, 0xB3}, {Qt::Key_MediaPause, 0xB3},
};

}  // namespace

// Letters, digits and function keys run without gaps in both numberings, so an offset from the
// first key of the run is enough; other keys are looked up in named_keys.
int virtual_key(int qt_key)
{
    // Key_C is two past Key_A and gives 0x43.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
        return 0x41 + (qt_key - Qt::Key_A);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
        return 0x30 + (qt_key - Qt::Key_0);
    // Key_F11 gives 0x70 + 10 = 0x7A, the value of vk::f11 that views compare with.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return 0x70 + (qt_key - Qt::Key_F1);
    for (const auto& [qt, vk] : named_keys)
        if (qt == qt_key)
            return vk;
    // No row of the table and no range yields 0, so it can only mean "no number".
    return 0;
}

}  // namespace platform
