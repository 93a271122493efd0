// How the command line picks the mode: configure mode for "/c", the saver for anything else.
#pragma once

#include <string_view>

namespace doodlix {

// True for "/c". Letter case does not matter and blanks (spaces, tabs) around it are dropped, since
// desktops differ in how they pass the switch ("/c", "/C"); "-c", "/c:" or "/cx" still run the saver.
bool IsConfigureSwitch(std::string_view command_line);

}  // namespace doodlix
