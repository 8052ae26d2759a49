/*
 * Serves numbered texts and the main menu from an optional resource library, with built-in
 * versions beside it. While no library is loaded, get reads the built-in text directly; otherwise
 * it tries the translation, reports a miss and then falls back. libraryMenu has no such fallback:
 * it returns nothing, and builtInMenu is a separate call.
 */
#include "text/Texts.h"

#include <cstdio>

#include "text/BuiltInTexts.h"
#include "text/MenuTemplate.h"
#include "text/ResourceLibrary.h"
#include "text/Utf16.h"

namespace pl::text {

Texts::Texts() = default;
Texts::~Texts() = default;

// An unknown number gives an empty string; hasBuiltIn tells the two cases apart.
std::string Texts::builtIn(unsigned n)
{
    const auto text = builtInText(n);
    return text ? std::string(*text) : std::string();
}

bool Texts::hasBuiltIn(unsigned n)
{
    return builtInText(n).has_value();
}

std::optional<std::string> Texts::translation(unsigned n) const
{
    if (!library_) return std::nullopt;
    const auto text = library_->string(n);
    if (!text) return std::nullopt;
    return utf16ToUtf8(*text, n == id::Caution ? kMaxCautionLength : kMaxTextLength);
}

std::string Texts::get(unsigned n) const
{
    if (!library_) return builtIn(n);
    if (auto text = translation(n)) return *text;
    // The flag stops recursion: if the reporter itself asks for a missing text, that inner call
    // skips the report and returns the built-in text. Done clears the flag even when the reporter
    // throws.
    if (reporter_ && !reporting_.exchange(true)) {
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag.store(false); }
        } done{reporting_};
        char message[64];
        std::snprintf(message, sizeof message, " IDS %u not found ", n);
        reporter_(message, " Lang Dll ");
    }
    return builtIn(n);
}

bool Texts::loadLibrary(const std::string& path)
{
    // A failed open also drops the library loaded before, so get returns to the built-in texts.
    library_ = ResourceLibrary::open(path);
    return library_ != nullptr;
}

void Texts::unloadLibrary()
{
    library_.reset();
}

bool Texts::libraryLoaded() const
{
    return library_ != nullptr;
}

std::optional<Menu> Texts::libraryMenu() const
{
    if (!library_) return std::nullopt;
    const auto data = library_->resource(ResourceLibrary::kTypeMenu, kMainMenu);
    if (!data) return std::nullopt;
    return menu_template::parse(*data);
}

Menu Texts::builtInMenu()
{
    // Commands carry an id and no children; popups have id 0, the kPopup flag and their items.
    auto command = [](std::uint32_t id, const char* text) { return MenuItem{id, text, 0, {}}; };
    auto popup = [](const char* text, Menu items) {
        return MenuItem{0, text, MenuItem::kPopup, std::move(items)};
    };
    return Menu{
        popup("&Project", {command(32004, "&New Project..."), command(32005, "&Open Project..."),
                           command(32006, "&Save Project"), command(32007, "Save Project &as..."),
                           command(32008, "Project &Info..."), command(32015, "&Print Project..."),
                           command(32010, "Seria&l Port..."), command(32019, "&Exit \tAlt+F4")}),
        command(32020, "P&arameters"),
        command(32021, "Ca&libration"),
        popup("&Diagnosis", {command(32011, "Valve &Info"), command(32014, "&Serial Setpoint"),
                             command(32027, "T&est Function")}),
        popup("&Scope", {command(32016, "&Setup\tF3"), command(32017, "St&art Acquisition\tF4"),
                         command(32018, "Sto&p Acquisition\tF5"), command(32012, "Show G&rid"),
                         command(32009, "Reset &Zoom\tF10")}),
        popup("&?", {command(32002, "About &Pneumalink..."), command(32001, "&Help...\tF1")}),
    };
}

void Texts::setMissingReporter(MissingReporter reporter)
{
    // An empty reporter turns reporting off, since get tests it first.
    reporter_ = std::move(reporter);
}

}  // namespace pl::text
