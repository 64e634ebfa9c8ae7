#pragma once
// The bytes of an RCDATA resource of the program file itself.
#include <string_view>

namespace vt::ui {

// Empty when the resource is missing. The bytes live as long as the module.
std::string_view rcdata(int id);

}  // namespace vt::ui
