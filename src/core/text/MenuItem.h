#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pl::text {

// One entry of a menu template: a command, a separator or a popup with its own items.
// Flags are the template's item flags (checked 0x0008, grayed 0x0001, disabled 0x0002,
// popup 0x0010, menu break 0x0040, bar break 0x0020, separator 0x0800); the end marker is
// dropped because the tree already says where a level ends.
struct MenuItem {
    static constexpr std::uint32_t kGrayed = 0x0001;
    static constexpr std::uint32_t kDisabled = 0x0002;
    static constexpr std::uint32_t kChecked = 0x0008;
    static constexpr std::uint32_t kPopup = 0x0010;
    static constexpr std::uint32_t kMenuBarBreak = 0x0020;
    static constexpr std::uint32_t kMenuBreak = 0x0040;
    static constexpr std::uint32_t kSeparator = 0x0800;

    std::uint32_t id = 0;  // command number; 0 for popups and separators
    std::string text;      // UTF-8, with '&' mnemonics and "\t" accelerator hints as written
    std::uint32_t flags = 0;
    std::vector<MenuItem> items;  // children of a popup

    bool isPopup() const { return (flags & kPopup) != 0; }
    // A separator is written as an item with neither id nor text.
    bool isSeparator() const
    {
        return !isPopup() && ((flags & kSeparator) != 0 || (id == 0 && text.empty()));
    }

    bool operator==(const MenuItem&) const = default;
};

using Menu = std::vector<MenuItem>;

}  // namespace pl::text
