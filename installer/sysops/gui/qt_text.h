// The installer's texts are UTF-8 on every platform; this is their one way into Qt.
#pragma once

#include <QString>
#include <string_view>

namespace varnel {

inline QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace varnel
