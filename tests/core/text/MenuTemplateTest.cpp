/*
 * Feeds hand-built menu templates to the parser, in the extended format and in the plain one. The
 * extended test compares a whole parsed tree, including the translation of type and state bits
 * into item flags. The refusal test starts from one accepted plain template and derives broken
 * variants from it, so a rejection can be traced to the damage done.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PeImageBuilder.h"
#include "text/MenuTemplate.h"

namespace pl::text {
namespace {

using testing::PeImageBuilder;

// Assembles an extended template item by item in call order. Nesting is not checked: the caller
// marks popups with bit 0x01 and the last item of a level with 0x80 in resInfo.
class ExtendedMenu {
public:
    ExtendedMenu()
    {
        put32(0x00040001);  // version 1, items 4 bytes after this word
        put32(0);           // help id
    }
    ExtendedMenu& item(std::uint32_t type, std::uint32_t state, std::uint32_t id, std::uint16_t resInfo,
                       const std::u16string& text)
    {
        // Padding goes in front of an item and not behind it, so the last item may end off a
        // 4-byte boundary.
        align();
        put32(type);
        put32(state);
        put32(id);
        PeImageBuilder::put16(bytes, resInfo);
        for (char16_t c : text) PeImageBuilder::put16(bytes, c);
        PeImageBuilder::put16(bytes, 0);
        // Just popups carry a help id, and it must be aligned again because the text before it has
        // variable length.
        if (resInfo & 1) {
            align();
            put32(0);  // popup help id
        }
        return *this;
    }
    std::vector<std::uint8_t> bytes;

private:
    void put32(std::uint32_t v)
    {
        PeImageBuilder::put16(bytes, v & 0xFFFF);
        PeImageBuilder::put16(bytes, v >> 16);
    }
    void align()
    {
        while (bytes.size() % 4) bytes.push_back(0);
    }
};

TEST(MenuTemplate, ExtendedFormatWithoutFinalPadding)
{
    const auto data = ExtendedMenu()
                          .item(0, 0, 0, 0x01, u"&Project")
                          .item(0, 0x08, 32004, 0, u"&New")
                          .item(0x800, 0, 0, 0, u"")
                          .item(0, 0x03, 32019, 0x80, u"&Exit")
                          .item(0x20, 0, 32020, 0x80, u"P&arameters")
                          .bytes;
    // The last item takes 14 bytes of head and 24 of text, 38 in all, and so ends two bytes past a
    // boundary.
    ASSERT_NE(data.size() % 4, 0u);  // the case the last item leaves unpadded
    const auto menu = menu_template::parse(data);
    ASSERT_TRUE(menu);
    const Menu expected = {
        MenuItem{0,
                 "&Project",
                 MenuItem::kPopup,
                 {MenuItem{32004, "&New", MenuItem::kChecked, {}}, MenuItem{0, "", MenuItem::kSeparator, {}},
                  MenuItem{32019, "&Exit", MenuItem::kGrayed, {}}}},
        MenuItem{32020, "P&arameters", MenuItem::kMenuBarBreak, {}},
    };
    EXPECT_EQ(*menu, expected);
    EXPECT_TRUE((*menu)[0].items[1].isSeparator());
}

TEST(MenuTemplate, MalformedTemplatesAreRefused)
{
    using Row = PeImageBuilder::Row;
    const auto good = PeImageBuilder::plainMenu({{0x10, 0, "&A"}, {0x80, 1, "x"}, {0x80, 2, "y"}});
    ASSERT_TRUE(menu_template::parse(good));

    std::vector<std::vector<std::uint8_t>> bad;
    // Takes each proper prefix, from no bytes up to all but the last one.
    for (std::size_t cut = 0; cut < good.size(); ++cut) bad.emplace_back(good.begin(), good.begin() + cut);
    bad.push_back(PeImageBuilder::plainMenu({{0, 1, "no end marker"}}));
    bad.push_back(PeImageBuilder::plainMenu({{0x10 | 0x80, 0, "popup without items"}}));
    auto wrongVersion = good;
    wrongVersion[0] = 2;
    bad.push_back(wrongVersion);
    auto hugeOffset = good;
    hugeOffset[2] = 0xFF;
    // The second word is the offset to the items; 255 lies beyond the 28 bytes of this template.
    bad.push_back(hugeOffset);
    // Popups nested one in another, each the last item of its level.
    auto nested = [](int depth) {
        // Each popup is flagged as last, so the single final item closes all levels at once.
        std::vector<Row> rows(static_cast<std::size_t>(depth), Row{0x10 | 0x80, 0, "p"});
        rows.push_back({0x80, 1, "x"});
        return PeImageBuilder::plainMenu(rows);
    };
    EXPECT_TRUE(menu_template::parse(nested(menu_template::kMaxDepth)));
    bad.push_back(nested(menu_template::kMaxDepth + 1));

    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(menu_template::parse(bad[i])) << i;
}

}  // namespace
}  // namespace pl::text
