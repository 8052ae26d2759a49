// Feeds arbitrary bytes to the two settings files as RGL_com.ini and RGL_para.ini, then does
// what the desktop program does at start: read them, rewrite them with every key, read them
// again. A rewritten file must read back as what was written, and a plain profile file must
// hold a value set in it across a save.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "blocks/ParameterSet.h"
#include "blocks/ShowFlags.h"
#include "files/LinkSettings.h"
#include "files/ParameterProfile.h"
#include "files/ProfileFile.h"

namespace {

using namespace pl;

// A finding: says which check failed; libFuzzer keeps the input that led here.
#define require(condition) \
    ((condition)           \
         ? void(0)         \
         : (std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__), std::abort()))

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// False for a file the reader refuses (NUL bytes, broken UTF-16, ...): it reads as empty and
// no rewrite may touch it.
bool usable(const std::string& path)
{
    files::ProfileFile file(path);
    const bool read = file.load();
    require(read == !file.problem());
    return read;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    require(out.good());
}

bool sameSettings(const files::LinkSettings& a, const files::LinkSettings& b)
{
    return a.comPortIndex == b.comPortIndex && a.portDevices == b.portDevices;
}

struct Profile {
    blocks::ShowFlags flags;
    blocks::ParameterSet defaults = blocks::builtInDefaults();
};

bool sameProfile(const Profile& a, const Profile& b)
{
    return std::memcmp(a.flags.Flags, b.flags.Flags, sizeof a.flags.Flags) == 0 &&
           blocks::sameBits(a.defaults, b.defaults);
}

Profile readProfile(const std::string& dir)
{
    Profile p;
    files::parameter_profile::read(dir, p.flags, p.defaults);
    return p;
}

Profile readProfile(const files::ProfileFile& file)
{
    Profile p;
    files::parameter_profile::read(file, p.flags, p.defaults);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = [] {
        const std::string d = "/dev/shm/pl-profile-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string com = dir + "/" + files::LinkSettings::kFileName;
    const std::string para = dir + "/" + files::parameter_profile::kFileName;
    writeFile(com, data, size);
    writeFile(para, data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool readable = usable(com);

    // The link settings: any file gives a slot 0..7; a rewrite reads back the same.
    files::LinkSettings first;
    require(first.read(dir));
    require(first.comPortIndex >= 0 && first.comPortIndex < files::LinkSettings::kSlotCount);
    // A value the writer cannot store (a lone CR in it) is left as it stood; write() says so.
    first.write(dir);
    if (!readable) require(readFile(com) == input);
    files::LinkSettings second;
    require(second.read(dir));
    require(sameSettings(first, second));

    // The parameter profile: the first rewrite puts every value in its written format, after
    // which reading and rewriting change nothing. The first round goes through the file; the
    // second reads and rewrites the bytes the first saved, and reads back the bytes a save of
    // the second would write, without the file system in between.
    const Profile read1 = readProfile(dir);
    files::parameter_profile::write(dir, read1.flags, read1.defaults);
    const std::string rewritten = readFile(para);
    if (!readable) require(rewritten == input);
    files::ProfileFile inMemory(para);
    inMemory.loadBytes(rewritten);
    const Profile read2 = readProfile(inMemory);
    files::parameter_profile::write(inMemory, read2.flags, read2.defaults);
    files::ProfileFile reread(para);
    reread.loadBytes(inMemory.bytes());
    const Profile read3 = readProfile(reread);
    require(sameProfile(read2, read3));

    // The profile file itself: a value set survives the save, and the rest reads as before.
    writeFile(para, data, size);
    files::ProfileFile file(para);
    if (!file.load()) {
        require(!readable && !file.save() && readFile(para) == input);
        return 0;
    }
    const std::string before = file.get("CONTROL_PARAMETER", "PROPORTIONAL_GAIN", "none");
    require(file.set("FUZZ", "KEY", "value 1"));
    require(file.save());
    files::ProfileFile reloaded(para);
    require(reloaded.load());
    require(reloaded.get("FUZZ", "KEY", "") == "value 1");
    require(reloaded.get("CONTROL_PARAMETER", "PROPORTIONAL_GAIN", "none") == before);
    return 0;
}
