// shell/message_table.cpp: the message texts.
#include "shell/message_table.h"

#include <array>
#include <cstddef>

namespace te::message_table {

namespace {

// Pairs each message with its number by position alone, so inserting or removing an entry in the
// middle renumbers all that follow. The size is written out: one text too few would still compile
// and leave a null pointer at the end, which text() would return for id 10.
constexpr std::array<const char*, 11> texts{
    "The file name you have chosen '%s' is invalid.\n\n"
    "A file name can contain up to 215 characters, including spaces. However, it is not "
    "recommended that you create file names with 215 characters. Most programs cannot "
    "interpret extremely long file names.\n\n"
    "File names cannot contain the following characters:\n\n"
    "\\ / : * ? \" < > |",
    "Tessavorin could not save the updated image file.\n"
    "The file may be read only or on read only media.",
    "The destination file '%s' cannot be opened or created.\n%s",
    "Failed to rename.\n%s",
    "OleInitialize Failed",
    "Failed to register common control classes.",
    "The destination folder '%s' cannot be opened or created.",
    "Failed to send EMail using MAPI. Your Email client may not be configured in a compatible "
    "way with Tessavorin.",
    "Failed to Initialize ATL",
    "Tessavorin cannot be started. The main window could not be created.",
    "Tessavorin has experienced a serious error and is about to shut down.\n"
    "The error was caused by: \n\n%s\n\n"
    "If this problem persists please contact support, press help for more information.",
};

}  // namespace

const char* text(int id)
{
    // Ids 0 to 10 pass: 10 gives the last text, 11 equals the size and gives null. The sign is
    // tested before the cast, which would turn -1 into a huge unsigned number.
    if (id < 0 || static_cast<std::size_t>(id) >= texts.size())
        return nullptr;
    return texts[static_cast<std::size_t>(id)];
}

}  // namespace te::message_table
