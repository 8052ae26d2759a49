/*
 * Lays out a DLL image in memory: one 0x200-byte header block followed by a single .rsrc section.
 * Callers chain resources and strings, then call build(), which packs the strings into blocks,
 * sizes each directory level, and fills the tables while appending the data. The byte helpers
 * write little-endian and are public so that other tests can assemble their own templates. The
 * ordered maps give directory entries in ascending id order, whatever the order of the calls.
 */
#pragma once
// Builds small PE32+ images holding a resource table, for tests of the library reader.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text/Utf16.h"

namespace pl::text::testing {

class PeImageBuilder {
public:
    // Adds resource data (type, id) in language 0x409.
    PeImageBuilder& resource(std::uint32_t type, std::uint32_t id, std::vector<std::uint8_t> data)
    {
        // Adding the same type and id again replaces the earlier data.
        resources_[{type, id}] = std::move(data);
        return *this;
    }

    // Adds string N (UTF-8) to the string table blocks.
    PeImageBuilder& string(unsigned n, const std::string& text)
    {
        strings_[n] = utf8ToUtf16(text);
        return *this;
    }

    // Works on a copy of the resources, so the builder stays unchanged and can be built again.
    std::vector<std::uint8_t> build() const
    {
        auto all = resources_;
        std::map<std::uint32_t, std::vector<std::u16string>> blocks;
        for (const auto& [n, text] : strings_) {
            // Strings are stored in blocks of 16, numbered from 1. String 129 gives 129 >> 4 = 8,
            // so block 9, and 129 & 15 = 1, so slot 1.
            auto& block = blocks[(n >> 4) + 1];
            // Slots without a string remain empty and are written as a zero length, since the
            // reader finds a string by walking over its predecessors.
            block.resize(16);
            block[n & 15] = text;
        }
        for (const auto& [id, block] : blocks) {
            std::vector<std::uint8_t> data;
            for (const auto& s : block) {
                // Strings are length-prefixed in UTF-16 units and have no terminator.
                put16(data, static_cast<std::uint16_t>(s.size()));
                for (char16_t c : s) put16(data, c);
            }
            // Type 6 is the string table; a generated block replaces a resource added under the
            // same type and id.
            all[{6, id}] = data;
        }

        // Resource table: type directory, one name directory per type, one language directory
        // per resource, data entries, then the data.
        std::map<std::uint32_t, std::vector<std::uint32_t>> byType;
        for (const auto& [key, data] : all) byType[key.first].push_back(key.second);
        const std::uint32_t rva = 0x1000;
        std::vector<std::uint8_t> rsrc;
        // A directory is a 16-byte header plus 8 bytes per entry.
        auto dirSize = [](std::size_t entries) { return static_cast<std::uint32_t>(16 + 8 * entries); };
        std::uint32_t typeDirs = dirSize(byType.size());
        std::uint32_t nameDirsSize = 0;
        for (const auto& [type, ids] : byType) nameDirsSize += dirSize(ids.size());
        const std::uint32_t langDirs = typeDirs + nameDirsSize;
        const std::uint32_t dataEntries = langDirs + static_cast<std::uint32_t>(all.size()) * dirSize(1);
        // All table sizes must be known before writing, because entries point forward. With one
        // resource the levels start at 0, 24 and 48, the data entry at 72 and the data at 88.
        std::uint32_t dataStart = dataEntries + static_cast<std::uint32_t>(all.size()) * 16;

        rsrc.resize(dataStart);
        std::uint32_t nameDir = typeDirs, langDir = langDirs, entry = dataEntries, data = dataStart;
        writeDirHeader(rsrc, 0, byType.size());
        std::size_t t = 0;
        for (const auto& [type, ids] : byType) {
            set32(rsrc, 16 + 8 * t, type);
            // The high bit marks an offset to a subdirectory; the language entry further down
            // leaves it clear and so leads to a data entry.
            set32(rsrc, 16 + 8 * t + 4, 0x80000000u | nameDir);
            writeDirHeader(rsrc, nameDir, ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) {
                set32(rsrc, nameDir + 16 + 8 * i, ids[i]);
                set32(rsrc, nameDir + 16 + 8 * i + 4, 0x80000000u | langDir);
                writeDirHeader(rsrc, langDir, 1);
                set32(rsrc, langDir + 16, 0x409);
                set32(rsrc, langDir + 20, entry);
                const auto& bytes = all.at({type, ids[i]});
                // Directory offsets count from the start of the table, but a data entry holds an
                // address relative to the image, hence the added rva.
                set32(rsrc, entry, rva + data);
                set32(rsrc, entry + 4, static_cast<std::uint32_t>(bytes.size()));
                rsrc.insert(rsrc.end(), bytes.begin(), bytes.end());
                while (rsrc.size() % 4) rsrc.push_back(0);
                // Taken after the padding, so the next resource starts on a 4-byte boundary.
                data = static_cast<std::uint32_t>(rsrc.size());
                langDir += dirSize(1);
                entry += 16;
            }
            nameDir += dirSize(ids.size());
            ++t;
        }
        while (rsrc.size() % 0x200) rsrc.push_back(0);

        std::vector<std::uint8_t> image(0x200, 0);
        image[0] = 'M';
        image[1] = 'Z';
        set32(image, 0x3C, 0x40);
        set32(image, 0x40, 0x00004550);  // "PE\0\0"
        set16(image, 0x44, 0x8664);      // machine
        set16(image, 0x46, 1);           // sections
        set16(image, 0x54, 240);         // optional header size
        set16(image, 0x56, 0x2022);      // executable, large address aware, DLL
        // The PE header at 0x40 has a 4-byte signature and a 20-byte file header, which puts the
        // optional header at 0x58.
        const std::size_t opt = 0x58;
        set16(image, opt, 0x20B);           // PE32+
        set32(image, opt + 108, 16);        // data directories
        // The resource table is data directory 2, at 8 bytes per directory.
        set32(image, opt + 112 + 16, rva);  // resource table
        set32(image, opt + 112 + 20, static_cast<std::uint32_t>(dataStart));
        const std::size_t section = opt + 240;
        const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
        for (int i = 0; i < 8; ++i) image[section + i] = static_cast<std::uint8_t>(name[i]);
        set32(image, section + 8, static_cast<std::uint32_t>(rsrc.size()));
        set32(image, section + 12, rva);
        set32(image, section + 16, static_cast<std::uint32_t>(rsrc.size()));
        // The section's file offset equals the size of the header block, so the section can simply
        // be appended.
        set32(image, section + 20, 0x200);
        image.insert(image.end(), rsrc.begin(), rsrc.end());
        return image;
    }

    // A plain menu template from (flags, id, text) rows; popups carry no id.
    struct Row {
        std::uint16_t flags;
        std::uint16_t id;
        std::string text;
    };
    // Adds no end marker: the caller sets 0x80 on the last row of each level, and leaving it out
    // gives a malformed template.
    static std::vector<std::uint8_t> plainMenu(const std::vector<Row>& rows)
    {
        std::vector<std::uint8_t> data;
        put16(data, 0);
        put16(data, 0);
        for (const auto& row : rows) {
            put16(data, row.flags);
            if ((row.flags & 0x10) == 0) put16(data, row.id);
            for (char16_t c : utf8ToUtf16(row.text)) put16(data, c);
            put16(data, 0);
        }
        return data;
    }

    static void put16(std::vector<std::uint8_t>& v, std::uint32_t x)
    {
        v.push_back(static_cast<std::uint8_t>(x));
        v.push_back(static_cast<std::uint8_t>(x >> 8));
    }
    // Overwrites existing bytes without growing the vector, so at + 1 must lie inside it.
    static void set16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
    {
        v[at] = static_cast<std::uint8_t>(x);
        v[at + 1] = static_cast<std::uint8_t>(x >> 8);
    }
    static void set32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
    {
        set16(v, at, x & 0xFFFF);
        set16(v, at + 2, x >> 16);
    }

private:
    static void writeDirHeader(std::vector<std::uint8_t>& v, std::size_t at, std::size_t idEntries)
    {
        // Offset 14 counts the entries with numeric ids; the count of named entries before it
        // stays zero.
        set16(v, at + 14, static_cast<std::uint32_t>(idEntries));
    }

    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> resources_;
    std::map<unsigned, std::u16string> strings_;
};

}  // namespace pl::text::testing
