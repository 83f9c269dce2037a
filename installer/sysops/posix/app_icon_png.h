// The application icon as a PNG image, for desktop entries: desktops cannot show an icon from
// the program file the way Windows shows a program's own icon.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel::posix {

// The largest PNG-compressed image of an .ico file (a width byte of 0 stands for 256 px);
// nullopt when the file is damaged or holds no PNG image.
std::optional<std::string> largest_png_in_ico(std::string_view ico);

// The application icon's largest image, from the embedded .ico; nullopt when it cannot be
// decoded.
std::optional<std::string> app_icon_png();

}  // namespace varnel::posix
