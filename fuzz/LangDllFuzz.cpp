// Feeds arbitrary bytes to the language library reader: as a whole library, and as a menu
// template on its own. Whatever loads is queried the way the program queries it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "text/MenuTemplate.h"
#include "text/ResourceLibrary.h"
#include "text/Utf16.h"

namespace {

std::size_t countItems(const pl::text::Menu& menu)
{
    std::size_t n = 0;
    for (const auto& item : menu) n += 1 + countItems(item.items);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using pl::text::ResourceLibrary;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)pl::text::menu_template::parse(bytes);

    const auto library = ResourceLibrary::fromBytes(std::vector<std::uint8_t>(data, data + size));
    if (!library) return 0;
    std::size_t total = 0;
    for (unsigned n : {1u, 2u, 15u, 16u, 129u, 357u, 32024u, 57344u, 59140u, 65535u}) {
        if (const auto text = library->string(n)) total += pl::text::utf16ToUtf8(*text, 253).size();
    }
    if (const auto menu = library->resource(ResourceLibrary::kTypeMenu, 32024)) {
        if (const auto items = pl::text::menu_template::parse(*menu)) total += countItems(*items);
    }
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}
