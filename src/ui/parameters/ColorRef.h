#pragma once
#include <QColor>
#include <cstdint>

namespace pl::ui {

// Colours of the colour controls are colour references 0x00BBGGRR: red is 0x0000FF.
inline QColor colorFromRef(std::uint32_t ref)
{
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

inline constexpr std::uint32_t kColorRed = 0x0000FF;
inline constexpr std::uint32_t kColorGrey = 0xD2D2D2;
inline constexpr std::uint32_t kColorWhite = 0xFFFFFF;
inline constexpr std::uint32_t kColorBlack = 0x000000;

}  // namespace pl::ui
