/*
 * Gives text access to the fixed byte fields of a project record and turns the record into its
 * file image and back. The private field() maps a Text value to its array, and text(), setText()
 * and maxChars() all go through it, so a new text field needs a case there.
 */
#include "ProjectInfo.h"

#include "RecordCodec.h"
#include "text/Cp1252.h"

namespace pl::blocks {

std::span<std::uint8_t> ProjectInfo::field(Text which)
{
    switch (which) {
        case Text::ProjectName:
            return ProjectName;
        case Text::FileName:
            return FileName;
        case Text::FilePath:
            return FilePath;
        case Text::CompanyName:
            return CompanyName;
        case Text::CompanyAddress:
            return CompanyAddress;
        case Text::CompanyCity:
            return CompanyCity;
        case Text::CompanyPhoneFax:
            return CompanyPhoneFax;
        case Text::CompanyEmail:
            return CompanyEmail;
    }
    return {};
}

std::span<const std::uint8_t> ProjectInfo::field(Text which) const
{
    // The cast only reaches the shared switch; nothing is written, and the span returned is const
    // again.
    return const_cast<ProjectInfo*>(this)->field(which);
}

std::string ProjectInfo::text(Text which) const
{
    const std::span<const std::uint8_t> f = field(which);
    return text::cp1252ToUtf8(f.data(), f.size());
}

bool ProjectInfo::setText(Text which, std::string_view utf8)
{
    const std::span<std::uint8_t> f = field(which);
    return text::writeCp1252Field(utf8, f.data(), f.size());
}

std::size_t ProjectInfo::maxChars(Text which)
{
    // A throwaway record supplies the array size: ProjectName has 25 bytes, which gives 24.
    ProjectInfo probe;
    return probe.field(which).size() - 1;
}

bool encode(const ProjectInfo& p, std::span<std::uint8_t> out)
{
    return encodeRecord(p, out);
}

bool decode(std::span<const std::uint8_t> in, ProjectInfo& p)
{
    return decodeRecord(in, p);
}

}  // namespace pl::blocks
