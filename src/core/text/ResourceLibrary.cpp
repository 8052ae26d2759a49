/*
 * Reads the resources of a Windows PE image straight from its bytes, without loading it as a
 * library. open gets the file and hands its bytes to fromBytes, which runs parse once; parse walks
 * the headers and the resource tree and fills resources_ with the place of each numbered resource.
 * After that resource is a plain lookup, and string decodes one text from the block resource
 * returns. Offsets taken from the image are checked against its size before use, and a malformed
 * image gives no library at all.
 */
#include "text/ResourceLibrary.h"

#include "io/RegularFileReader.h"

namespace pl::text {

namespace {

// Little-endian reads that never leave the image.
class Bytes {
public:
    explicit Bytes(const std::vector<std::uint8_t>& data) : data_(data) {}

    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        // Written as a subtraction after the first test, so that a huge length can't wrap the sum
        // and pass.
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    // Nothing when the bytes lie outside the image. An empty result compares unequal to a number,
    // so parse can check a signature without asking first whether it is there.
    std::optional<std::uint16_t> u16(std::uint64_t offset) const
    {
        if (!has(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const
    {
        if (!has(offset, 4)) return std::nullopt;
        return static_cast<std::uint32_t>(data_[offset]) |
               (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
    }

private:
    const std::vector<std::uint8_t>& data_;
};

// One row of the section table: it ties a range of addresses in memory to the place in the file
// where its bytes are stored.
struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

// In a tree entry this bit marks the target as a subdirectory, or the name as a string instead of
// a number.
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint16_t kNeutralLanguage = 0;
// The loader's own limit; every lookup walks the section table, so it is kept short.
constexpr std::uint16_t kMaxSections = 96;
// A resource tree has three levels (type, name, language). Entries may share subdirectories,
// so the walk is capped to keep a hostile file from multiplying the work.
constexpr std::size_t kMaxVisitedEntries = 1u << 16;

}  // namespace

std::unique_ptr<ResourceLibrary> ResourceLibrary::open(const std::string& path)
{
    // Only a plain file: a pipe or device of that name must not block or stream forever.
    const io::FileReadResult read = io::regular_file_reader::read(path, kMaxFileSize);
    if (!read.ok()) return nullptr;
    return fromBytes(std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.end()));
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::fromBytes(std::vector<std::uint8_t> image)
{
    if (image.size() > kMaxFileSize) return nullptr;
    std::unique_ptr<ResourceLibrary> library(new ResourceLibrary(std::move(image)));
    // parse may have filled part of the index before failing; the library is destroyed here, so a
    // caller doesn't see a partial one.
    if (!library->parse()) return nullptr;
    return library;
}

bool ResourceLibrary::parse()
{
    const Bytes b(image_);

    // DOS stub, then the PE signature at e_lfanew.
    if (b.u16(0) != 0x5A4D) return false;  // "MZ"
    const auto peOffset = b.u32(0x3C);
    if (!peOffset || b.u32(*peOffset) != 0x00004550u) return false;  // "PE\0\0"
    // Kept in 64 bits, so that adding to an offset near the 32-bit limit doesn't wrap to the start
    // of the image.
    const std::uint64_t coff = std::uint64_t{*peOffset} + 4;
    const auto sectionCount = b.u16(coff + 2);
    const auto optionalSize = b.u16(coff + 16);
    if (!sectionCount || !optionalSize || *sectionCount > kMaxSections) return false;
    const std::uint64_t opt = coff + 20;
    const auto magic = b.u16(opt);
    if (!magic) return false;
    std::uint64_t dirCountOffset;
    // The two formats differ in the width of some header fields, which moves the directory count
    // by 16 bytes.
    if (*magic == 0x10B) {
        dirCountOffset = opt + 92;  // PE32
    } else if (*magic == 0x20B) {
        dirCountOffset = opt + 108;  // PE32+
    } else {
        return false;
    }
    const auto dirCount = b.u32(dirCountOffset);
    if (!dirCount) return false;
    // The resource table is data directory 2.
    const std::uint64_t resourceDirEntry = dirCountOffset + 4 + 2 * 8;
    // The entry has to end inside the optional header. In PE32 the count at 92 puts entry 2 at
    // 112, so a header shorter than 120 bytes has no resource entry.
    if (*dirCount < 3 || resourceDirEntry + 8 > opt + *optionalSize) {
        return true;  // an image without resources: it loads, but holds no texts
    }
    const auto resourceRva = b.u32(resourceDirEntry);
    const auto resourceSize = b.u32(resourceDirEntry + 4);
    if (!resourceRva || !resourceSize) return false;
    if (*resourceRva == 0 || *resourceSize == 0) return true;

    std::vector<Section> sections;
    // The section table starts right after the optional header, whose size is taken from the file,
    // and has rows of 40 bytes.
    const std::uint64_t sectionTable = opt + *optionalSize;
    for (std::uint16_t i = 0; i < *sectionCount; ++i) {
        const std::uint64_t s = sectionTable + std::uint64_t{i} * 40;
        const auto vsize = b.u32(s + 8), va = b.u32(s + 12), rawSize = b.u32(s + 16),
                   rawOffset = b.u32(s + 20);
        if (!vsize || !va || !rawSize || !rawOffset) return false;
        sections.push_back({*va, *vsize, *rawSize, *rawOffset});
    }

    // File offset of [rva, rva + length), which must lie in one section's stored bytes.
    auto fileOffset = [&](std::uint64_t rva, std::uint64_t length) -> std::optional<std::uint64_t> {
        for (const auto& s : sections) {
            if (rva < s.virtualAddress) continue;
            const std::uint64_t delta = rva - s.virtualAddress;
            // Bounded by the stored size, since memory beyond it has no bytes in the file. With a
            // section at 0x3000 stored at 0x1200, address 0x3010 gives file offset 0x1210.
            if (delta >= s.rawSize || length > s.rawSize - delta) continue;
            const std::uint64_t offset = std::uint64_t{s.rawOffset} + delta;
            if (!b.has(offset, length)) return std::nullopt;
            return offset;
        }
        return std::nullopt;
    };

    // Directory offsets are relative to the start of the resource table.
    auto directory = [&](std::uint32_t relative, std::uint16_t& count) -> std::optional<std::uint64_t> {
        // A directory starts with 16 bytes, the last four being the counts of named and of
        // numbered entries. This check covers them, so both can be read below without testing.
        const auto header = fileOffset(std::uint64_t{*resourceRva} + relative, 16);
        if (!header) return std::nullopt;
        const std::uint32_t entries = *b.u16(*header + 12) + std::uint32_t{*b.u16(*header + 14)};
        // Two 16-bit counts can add up to more than count holds; such a directory is refused
        // rather than shortened.
        if (entries > 0xFFFF) return std::nullopt;
        count = static_cast<std::uint16_t>(entries);
        // The whole entry array is checked at once, which is what lets the loops below dereference
        // their reads directly.
        const auto first =
            fileOffset(std::uint64_t{*resourceRva} + relative + 16, std::uint64_t{entries} * 8);
        if (!first) return std::nullopt;
        return first;
    };

    // One counter for all three levels, so the cap applies to the whole walk and not to a single
    // directory.
    std::size_t visited = 0;
    std::uint16_t typeCount = 0;
    const auto types = directory(0, typeCount);
    if (!types) return false;
    for (std::uint16_t t = 0; t < typeCount; ++t) {
        const std::uint32_t typeName = *b.u32(*types + t * 8u);
        const std::uint32_t typeTarget = *b.u32(*types + t * 8u + 4);
        if (++visited > kMaxVisitedEntries) return false;
        if ((typeTarget & kHighBit) == 0) return false;  // a type must lead to a directory
        std::uint16_t nameCount = 0;
        // Without its high bit the target is the subdirectory's offset from the start of the
        // resource table.
        const auto names = directory(typeTarget & ~kHighBit, nameCount);
        if (!names) return false;
        for (std::uint16_t n = 0; n < nameCount; ++n) {
            const std::uint32_t idName = *b.u32(*names + n * 8u);
            const std::uint32_t idTarget = *b.u32(*names + n * 8u + 4);
            if (++visited > kMaxVisitedEntries) return false;
            if ((idTarget & kHighBit) == 0) return false;
            std::uint16_t languageCount = 0;
            const auto languages = directory(idTarget & ~kHighBit, languageCount);
            if (!languages) return false;
            std::optional<Location> chosen;
            for (std::uint16_t l = 0; l < languageCount; ++l) {
                const std::uint32_t language = *b.u32(*languages + l * 8u);
                const std::uint32_t dataEntry = *b.u32(*languages + l * 8u + 4);
                if (++visited > kMaxVisitedEntries) return false;
                if ((dataEntry & kHighBit) != 0) return false;  // the tree has exactly three levels
                const auto entry = fileOffset(std::uint64_t{*resourceRva} + dataEntry, 16);
                if (!entry) return false;
                const std::uint32_t dataRva = *b.u32(*entry);
                const std::uint32_t dataSize = *b.u32(*entry + 4);
                // The data address is relative to the image, unlike the offsets in the tree, so
                // the table's own address is not added.
                const auto data = fileOffset(dataRva, dataSize);
                if (!data) return false;
                const Location location{static_cast<std::size_t>(*data), dataSize};
                // The first language stands until a neutral one replaces it: 7, 9, 0 selects 0,
                // while 7, 9 selects 7.
                if (!chosen || language == kNeutralLanguage) chosen = location;
            }
            // Named resources and named types are valid but never asked for.
            if (chosen && (typeName & kHighBit) == 0 && (idName & kHighBit) == 0) {
                // When a type and id occur twice, the first one found is kept.
                resources_.try_emplace({typeName, idName}, *chosen);
            }
        }
    }
    return true;
}

std::optional<std::span<const std::uint8_t>> ResourceLibrary::resource(std::uint32_t type,
                                                                       std::uint32_t id) const
{
    const auto it = resources_.find({type, id});
    if (it == resources_.end()) return std::nullopt;
    // The span points into image_, so it must not outlive the library.
    return std::span<const std::uint8_t>(image_.data() + it->second.offset, it->second.size);
}

std::optional<std::u16string> ResourceLibrary::string(unsigned n) const
{
    // String numbers have 16 bits; a larger one would lead to a block number outside the format.
    if (n > 0xFFFF) return std::nullopt;
    // Strings are stored in blocks of sixteen, each a length word and that many UTF-16 units.
    const auto block = resource(kTypeString, (n >> 4) + 1);
    // For n = 37 the block is (37 >> 4) + 1 = 3 and the slot in it 37 & 15 = 5.
    if (!block) return std::nullopt;
    std::size_t pos = 0;
    // Strings vary in length and the block has no index, so the ones before the wanted slot are
    // stepped over one by one.
    for (unsigned i = 0; i <= (n & 15u); ++i) {
        if (pos + 2 > block->size()) return std::nullopt;
        const std::size_t length = (*block)[pos] | ((*block)[pos + 1] << 8);
        pos += 2;
        if (length * 2 > block->size() - pos) return std::nullopt;
        if (i == (n & 15u)) {
            // A length of zero marks an unused slot, so an empty string is reported as absent.
            if (length == 0) return std::nullopt;
            std::u16string text(length, u'\0');
            for (std::size_t k = 0; k < length; ++k) {
                // Put together from bytes, so neither the alignment of the block nor the byte
                // order of the machine matters.
                text[k] = static_cast<char16_t>((*block)[pos + 2 * k] | ((*block)[pos + 2 * k + 1] << 8));
            }
            return text;
        }
        pos += length * 2;
    }
    return std::nullopt;
}

}  // namespace pl::text
