// render/icon_numbers.h: numbers of the pictures in the program's two icon
// strips (16 and 32 pixels, same order), by what they show. Toolbars,
// menus, dialogs, tooltips and views draw them by these numbers. Plain
// constants, any thread.
#pragma once

namespace te::icon {

inline constexpr int none = -1;
inline constexpr int add = 0;             // a plus
inline constexpr int previous = 3;        // previous item
inline constexpr int batch_edit = 5;      // the batch edit of copyright, artist and album
inline constexpr int program = 7;         // the program's photo frame: messages, close, cancel
inline constexpr int tick = 8;            // checked menu items; the tests button
inline constexpr int convert = 11;        // convert to JPEG
inline constexpr int remove = 13;         // a bin: remove, delete, flagged for delete
inline constexpr int drive = 15;          // a disc: burning, removable drives
inline constexpr int flag_action = 19;    // flagged for action
inline constexpr int folder = 21;
inline constexpr int import = 24;         // a memory card: import
inline constexpr int items = 25;          // the items view
inline constexpr int location = 29;       // a location pin
inline constexpr int email = 30;          // an envelope
inline constexpr int next = 33;           // next item
inline constexpr int forward = 34;        // next folder, a link onward
inline constexpr int options = 40;        // a gear
inline constexpr int process = 44;        // a run over the selected items
inline constexpr int resize = 50;
inline constexpr int rotate_clockwise = 51;
inline constexpr int rotate_anticlockwise = 52;
inline constexpr int search = 57;         // a magnifier
inline constexpr int star_outline = 67;   // a star not lit; also the busy sign and the rename dialog
inline constexpr int star = 68;           // a lit star of a rating
inline constexpr int tag = 70;
inline constexpr int dates = 72;          // a calendar
inline constexpr int zoom = 76;           // the zoom inset's hint
inline constexpr int desktop = 78;        // a picture on a screen: desktop background, a failed rename
inline constexpr int reset = 83;          // revert, reset adjustments
inline constexpr int help = 86;           // a question mark
inline constexpr int cloud = 89;
inline constexpr int bullet = 98;         // a dot leading a line
inline constexpr int artists = 99;        // a person
inline constexpr int move_to_folder = 100; // a file going into a folder
inline constexpr int copy_to_folder = 101; // two files going into a folder

}  // namespace te::icon
