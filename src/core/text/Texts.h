#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "text/MenuItem.h"
#include "text/TextIds.h"

namespace pl::text {

class ResourceLibrary;

// The numbered texts the user sees: the built-in English table, and translations from the
// optional language library when one is loaded. Nothing is cached: every get() looks the
// number up again, so a number the library lacks is reported at every attempt.
class Texts {
public:
    // Menu, accelerators, title and icon share this number.
    static constexpr unsigned kMainMenu = id::ProgramTitle;
    // The caution text may be longer than the other translations.
    static constexpr std::size_t kMaxTextLength = 253;
    static constexpr std::size_t kMaxCautionLength = 348;

    using MissingReporter = std::function<void(const std::string& text, const std::string& caption)>;

    Texts();
    ~Texts();
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

    // The built-in text N (UTF-8); empty when the table has no such number.
    static std::string builtIn(unsigned n);
    // Whether the built-in table holds N.
    static bool hasBuiltIn(unsigned n);

    // Language string N: the library's translation when a library is loaded and holds N,
    // otherwise the built-in text. A loaded library without N reports " IDS N not found "
    // (caption " Lang Dll ") through the reporter before the built-in text is returned, except
    // while an earlier report is still being shown: the desktop's report is a modal box, under
    // which the one-second status refresh keeps looking texts up, and boxes must not nest.
    std::string get(unsigned n) const;

    // The library's translation of N, cut to its length limit, or nothing (no report).
    std::optional<std::string> translation(unsigned n) const;

    // Loads the language library; a missing, unreadable or malformed file leaves no library
    // loaded and returns false. A previously loaded library is dropped first.
    bool loadLibrary(const std::string& path);
    void unloadLibrary();
    bool libraryLoaded() const;

    // The library's menu 32024, when a library is loaded and holds a well-formed one.
    std::optional<Menu> libraryMenu() const;

    // The program's own main menu (without the items only a language menu carries).
    static Menu builtInMenu();

    void setMissingReporter(MissingReporter reporter);

private:
    std::unique_ptr<ResourceLibrary> library_;
    MissingReporter reporter_;
    mutable std::atomic<bool> reporting_{false};
};

}  // namespace pl::text
