/*
 * Decodes the binary menu resource into a tree of MenuItem values. parse reads the version word,
 * picks the plain or the extended format and skips the header; the matching parser then reads one
 * level and calls itself for each popup. Both share one Reader, whose position moves forward
 * through the nested levels, so an item's children must be read before its next sibling. A failed
 * read at any depth discards the whole menu.
 */
#include "text/MenuTemplate.h"

#include <algorithm>
#include <string>

#include "text/Utf16.h"

namespace pl::text {

namespace {

constexpr std::uint16_t kEnd = 0x0080;      // last item of a level
constexpr std::uint16_t kExPopup = 0x0001;  // extended format: the item opens a popup
// Either bit counts as grayed: states 1, 2 and 3 are stored alike as MenuItem::kGrayed.
constexpr std::uint32_t kExGrayedState = 0x0003;

// Little-endian cursor over the resource. Its reads return false when the data runs out; the
// position may have moved by then, so a caller has to give up rather than retry.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t pos = 0;

    bool u16(std::uint16_t& v)
    {
        // The size is tested first because size() - 2 would wrap around for fewer than two bytes.
        if (data_.size() < 2 || pos > data_.size() - 2) return false;
        v = static_cast<std::uint16_t>(data_[pos] | (data_[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        std::uint16_t lo = 0, hi = 0;
        if (!u16(lo) || !u16(hi)) return false;
        v = lo | (std::uint32_t{hi} << 16);
        return true;
    }
    bool text(std::string& out)
    {
        std::u16string s;
        for (;;) {
            std::uint16_t c = 0;
            if (!u16(c)) return false;
            if (c == 0) break;
            s += static_cast<char16_t>(c);
        }
        out = utf16ToUtf8(s);
        return true;
    }
    // Items start on four-byte boundaries; the padding after the last item may be left out.
    void align4() { pos = std::min((pos + 3) & ~std::size_t{3}, data_.size()); }

private:
    std::span<const std::uint8_t> data_;
};

// Reads items up to and including the one with the end marker. Data that stops before a marker is
// an error, so a level holds at least one item.
bool parsePlain(Reader& r, Menu& level, int depth)
{
    if (depth > menu_template::kMaxDepth) return false;
    for (;;) {
        MenuItem item;
        std::uint16_t flags = 0;
        if (!r.u16(flags)) return false;
        item.flags = flags & ~kEnd;
        // In the plain format a popup has no id word: its text follows the flags directly. Reading
        // an id here would swallow the first character.
        if (!item.isPopup()) {
            std::uint16_t id = 0;
            if (!r.u16(id)) return false;
            item.id = id;
        }
        if (!r.text(item.text)) return false;
        if (item.isPopup() && !parsePlain(r, item.items, depth + 1)) return false;
        level.push_back(std::move(item));
        if (flags & kEnd) return true;
    }
}

bool parseExtended(Reader& r, Menu& level, int depth)
{
    if (depth > menu_template::kMaxDepth) return false;
    for (;;) {
        std::uint32_t type = 0, state = 0, id = 0;
        std::uint16_t resInfo = 0;
        if (!r.u32(type) || !r.u32(state) || !r.u32(id) || !r.u16(resInfo)) return false;
        MenuItem item;
        item.id = id;
        // Type carries break and separator bits, state the grayed and checked bits.
        item.flags = (type & (MenuItem::kSeparator | MenuItem::kMenuBreak | MenuItem::kMenuBarBreak)) |
                     (state & MenuItem::kChecked) | ((state & kExGrayedState) ? MenuItem::kGrayed : 0);
        if (!r.text(item.text)) return false;
        // Positions count from the start of the resource, so a text ending at 22 moves on to 24,
        // where the help id or the next item begins.
        r.align4();
        if (resInfo & kExPopup) {
            item.flags |= MenuItem::kPopup;
            std::uint32_t helpId = 0;
            // The help id is read just to step over it; the popup's items start right behind it.
            if (!r.u32(helpId) || !parseExtended(r, item.items, depth + 1)) return false;
        }
        level.push_back(std::move(item));
        if (resInfo & kEnd) return true;
    }
}

}  // namespace

std::optional<Menu> menu_template::parse(std::span<const std::uint8_t> data)
{
    Reader r(data);
    std::uint16_t version = 0, offset = 0;
    if (!r.u16(version) || !r.u16(offset)) return std::nullopt;
    Menu menu;
    if (version == 0) {
        // Two words have been read by now, so the subtraction can't go below zero. Comparing with
        // the bytes left keeps the new position inside the data.
        if (offset > data.size() - r.pos) return std::nullopt;
        r.pos += offset;
        if (!parsePlain(r, menu, 0)) return std::nullopt;
    } else if (version == 1) {
        // The offset counts from the end of the version word's pair.
        if (offset > data.size() - r.pos) return std::nullopt;
        r.pos += offset;
        if (!parseExtended(r, menu, 0)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return menu;
}

}  // namespace pl::text
