// Path joining as the installer builds its paths: the platform's separator between two
// parts unless the left part already ends in a separator; an empty left part gives the right
// part alone. Nothing is normalised.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "installer/sysops/platform.h"

namespace varnel {

std::string join_path(const Platform& p, std::string_view left, std::string_view right);
std::string join_path(const Platform& p, std::string_view first,
                      std::initializer_list<std::string_view> rest);

// Everything before the last separator ("" when there is none).
std::string parent_folder(const Platform& p, std::string_view path);

// Whether the text holds a control character (below 0x20, or DEL): such a character cannot
// stand in a Windows path, and desktop entries forbid it.
bool has_control_character(std::string_view text);

}  // namespace varnel
