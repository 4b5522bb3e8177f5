// Keys: which command a key press reaches, the view first, and the key
// names and mnemonics menus show.
#include "commands/command_fixture.h"
#include "commands/command_registration.h"
#include "commands/command_table.h"
#include "commands/key_dispatch.h"
#include "commands/menu_text.h"
#include "platform/virtual_keys.h"

#include <QtCore/qnamespace.h>

namespace {

// Plain integers, so that they can be combined with | and stored in the cases without Qt's flag
// types.
constexpr int ctrl = Qt::ControlModifier;
constexpr int shift = Qt::ShiftModifier;
constexpr int alt = Qt::AltModifier;

// A focused view that takes the key `taken` unless Alt is held (as the
// grid leaves Alt+Up and Alt+Down to the accelerators).
class key_view final : public te::view_base {
public:
    // The focus is set by hand, since no widget gives it to this view.
    explicit key_view(te::view_host_i& host) : view_base(host) { m_has_focus = true; }
    void activate(const pix::recti&) override {}
    void deactivate() override {}
    bool on_key_down(int key, te::key_state keys) override { return key == taken && !keys.alt; }
    // The tests press no key with the number 0, so 0 makes the view take nothing.
    int taken = 0;
};

// An id of 0 says that the key reaches no command.
struct key_case {
    int key;
    int modifiers;
    int id;
};

}  // namespace

TEST(Keys, PairsAndEnterVariantsReachTheirIds)
{
    // Modifiers have to match exactly: T works alone and with Ctrl but not with Alt, and Ctrl+W
    // stops working once Shift is added. Return and Enter are different keys in Qt, so both need
    // to lead to 40512.
    const key_case cases[] = {
        {Qt::Key_T, 0, 40017},           {Qt::Key_T, ctrl, 40017},
        {Qt::Key_Backspace, 0, 40006},   {Qt::Key_Left, alt, 40006},
        {Qt::Key_Return, 0, 40512},      {Qt::Key_Enter, 0, 40512},
        {Qt::Key_Return, ctrl, 40545},   {Qt::Key_Return, shift, 40384},
        {Qt::Key_Return, ctrl | shift, 40059}, {Qt::Key_Equal, ctrl, 40255},
        {Qt::Key_BracketLeft, 0, 40514}, {Qt::Key_T, alt, 0},
        {Qt::Key_Q, ctrl, 40549},        {Qt::Key_W, ctrl, 40549},
        {Qt::Key_Q, 0, 0},               {Qt::Key_W, ctrl | shift, 0},
    };
    // Qt adds the keypad modifier to keys of the number pad; adding it to each case shows that the
    // lookup ignores it.
    for (const auto& c : cases)
        EXPECT_EQ(te::accelerator_id(c.key, c.modifiers | Qt::KeypadModifier), c.id) << c.key << "+" << c.modifiers;
}

TEST(Keys, ViewTakesKeyBeforeTheTable)
{
    commands_test::dispatch d;
    auto tag = std::make_shared<commands_test::counting_command>();
    d.commands.set_command(40017, tag);
    key_view view(d.world.state);
    // For letters the Qt key and the virtual-key number are equal, so no conversion is needed
    // here.
    view.taken = Qt::Key_T;
    EXPECT_TRUE(d.commands.dispatch_key(&view, Qt::Key_T, 0));
    // The dispatch reports success although the command did not run, because the view used the
    // key.
    EXPECT_EQ(tag->runs, 0);
    view.taken = 0;
    EXPECT_TRUE(d.commands.dispatch_key(&view, Qt::Key_T, ctrl));
    EXPECT_EQ(tag->runs, 1);
    EXPECT_FALSE(d.commands.dispatch_key(&view, Qt::Key_F5, 0));  // no command bound
    view.taken = 0x25;  // the view knows keys by their virtual-key numbers: VK_LEFT
    // Qt's number for the left arrow differs from 0x25, so this holds only if the key is converted
    // before the view sees it. No command is bound to it here.
    EXPECT_TRUE(d.commands.dispatch_key(&view, Qt::Key_Left, 0));
}

TEST(Keys, AltKeysTheViewLeavesReachTheirCommands)
{
    const key_case cases[] = {
        {Qt::Key_Up, alt, 40005},   {Qt::Key_Left, alt, 40006}, {Qt::Key_Right, alt, 40008},
        {Qt::Key_Down, alt, 40576}, {Qt::Key_O, alt, 40532},
    };
    for (const auto& c : cases) {
        // A new dispatch for each case keeps commands bound by earlier cases out of the result.
        commands_test::dispatch d;
        auto command = std::make_shared<commands_test::counting_command>();
        d.commands.set_command(c.id, command);
        key_view view(d.world.state);
        // The view is set to want the very key that is pressed, so only its check for Alt lets the
        // command have it.
        view.taken = platform::virtual_key(c.key);
        EXPECT_TRUE(d.commands.dispatch_key(&view, c.key, c.modifiers)) << c.id;
        EXPECT_EQ(command->runs, 1) << c.id;
    }
}

TEST(Keys, KeysTextsOfMenus)
{
    // One set serves all three texts, and C, T and E do not collide. A tab parts the label from
    // its keys.
    te::taken_mnemonics taken;
    EXPECT_EQ(te::format_menu_text("Copy", 40546, taken), "&Copy\tCtrl+C OR Ctrl+Insert");
    EXPECT_EQ(te::format_menu_text("Tag", 40017, taken), "&Tag\tCtrl+T OR T");
    EXPECT_EQ(te::format_menu_text("Exit", 40549, taken), "&Exit\tCtrl+Q OR Ctrl+W");
    EXPECT_EQ(te::keys_text(40006), "Backspace OR Alt+Left");
    EXPECT_EQ(te::keys_text(40059), "Ctrl+Shift+Enter");
    // An id without keys gives an empty text.
    EXPECT_EQ(te::keys_text(40016), "");
}

TEST(Keys, Mnemonics)
{
    // The calls share this set and depend on their order, each taking a letter away from those
    // after it. The id 0 brings no keys, so no tab is added.
    te::taken_mnemonics taken;
    EXPECT_EQ(te::format_menu_text("Save", 0, taken), "&Save");
    EXPECT_EQ(te::format_menu_text("Sort", 0, taken), "S&ort");      // S taken: next free
    EXPECT_EQ(te::format_menu_text("sort", 0, taken), "&sort");      // case counts
    EXPECT_EQ(te::format_menu_text("So", 0, taken), "So");           // all taken: none
    EXPECT_EQ(te::format_menu_text(" A&b\tx", 0, taken), " &Ab");    // blanks skipped, "&" dropped, cut at tab
    // The limit of 127 characters includes the "&", which is added because z is still free.
    EXPECT_EQ(te::format_menu_text(QString(200, u'z'), 0, taken).size(), 127);
}
