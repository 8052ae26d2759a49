#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pl::blocks {

// Project and company identity, file name and path. 872 bytes, the first project block.
// Texts are Windows-1252, zero-terminated inside their fixed fields; text()/setText() convert
// to and from the program's UTF-8.
struct ProjectInfo {
    static constexpr std::size_t Size = 872;
    static constexpr std::uint32_t MaxProjectVersion = 999999;

    std::uint8_t ProjectName[25] = {};  // at most 24 characters
    std::uint8_t FileName[30] = {};     // with extension, at most 29 characters
    std::uint8_t FilePath[260] = {};    // where the project was last read or written
    std::uint8_t Reserved13B[1] = {};
    std::uint32_t ProjectVersion = 0;  // 0..999999
    std::uint8_t CompanyName[30] = {};
    std::uint8_t CompanyAddress[30] = {};
    std::uint8_t CompanyCity[30] = {};
    std::uint8_t CompanyPhoneFax[30] = {};
    std::uint8_t CompanyEmail[30] = {};
    std::uint8_t Reserved1D6[402] = {};

    enum class Text {
        ProjectName,
        FileName,
        FilePath,
        CompanyName,
        CompanyAddress,
        CompanyCity,
        CompanyPhoneFax,
        CompanyEmail
    };

    // The field's text as UTF-8, up to its first zero byte.
    std::string text(Text which) const;

    // Stores a UTF-8 text. Returns false and leaves the field as it was when the text does not
    // fit with its terminator (or is not UTF-8): fixed fields are never cut silently.
    bool setText(Text which, std::string_view utf8);

    // Capacity in characters (field size less the terminator).
    static std::size_t maxChars(Text which);

    template <class Self, class Visitor>
    static void visit(Self& s, Visitor&& v)
    {
        v(s.ProjectName);
        v(s.FileName);
        v(s.FilePath);
        v(s.Reserved13B);
        v(s.ProjectVersion);
        v(s.CompanyName);
        v(s.CompanyAddress);
        v(s.CompanyCity);
        v(s.CompanyPhoneFax);
        v(s.CompanyEmail);
        v(s.Reserved1D6);
    }

private:
    std::span<std::uint8_t> field(Text which);
    std::span<const std::uint8_t> field(Text which) const;
};

static_assert(sizeof(ProjectInfo) == ProjectInfo::Size);
static_assert(offsetof(ProjectInfo, FileName) == 25);
static_assert(offsetof(ProjectInfo, FilePath) == 55);
static_assert(offsetof(ProjectInfo, Reserved13B) == 315);
static_assert(offsetof(ProjectInfo, ProjectVersion) == 316);
static_assert(offsetof(ProjectInfo, CompanyName) == 320);
static_assert(offsetof(ProjectInfo, CompanyAddress) == 350);
static_assert(offsetof(ProjectInfo, CompanyCity) == 380);
static_assert(offsetof(ProjectInfo, CompanyPhoneFax) == 410);
static_assert(offsetof(ProjectInfo, CompanyEmail) == 440);
static_assert(offsetof(ProjectInfo, Reserved1D6) == 470);

bool encode(const ProjectInfo& p, std::span<std::uint8_t> out);
bool decode(std::span<const std::uint8_t> in, ProjectInfo& p);

}  // namespace pl::blocks
