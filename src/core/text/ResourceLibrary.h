#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pl::text {

// Read-only view of the resources of a Windows resource library (a PE image, 32 or 64 bit).
// The whole resource directory is walked and bounds-checked when the file is opened, so a
// library that opens is safe to query; anything malformed makes opening fail.
class ResourceLibrary {
public:
    static constexpr std::uint32_t kTypeMenu = 4;
    static constexpr std::uint32_t kTypeString = 6;
    // Language libraries are a few hundred kilobytes; anything far larger is not one.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    static std::unique_ptr<ResourceLibrary> open(const std::string& path);
    static std::unique_ptr<ResourceLibrary> fromBytes(std::vector<std::uint8_t> image);

    // The data of the numbered resource (type, id); the language-neutral version when there
    // is one, else the first language stored.
    std::optional<std::span<const std::uint8_t>> resource(std::uint32_t type, std::uint32_t id) const;

    // String N of the string table; nothing when it is absent or empty (an empty slot of a
    // string block means "not there").
    std::optional<std::u16string> string(unsigned n) const;

private:
    struct Location {
        std::size_t offset;
        std::size_t size;
    };

    explicit ResourceLibrary(std::vector<std::uint8_t> image) : image_(std::move(image)) {}
    bool parse();

    std::vector<std::uint8_t> image_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Location> resources_;
};

}  // namespace pl::text
