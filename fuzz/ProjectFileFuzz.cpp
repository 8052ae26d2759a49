// Feeds arbitrary bytes to the project file reader as a file, the way a project that came by
// e-mail reaches it. Any regular file loads (a short one fills the blocks as far as it
// reaches); what loaded is used the way the program uses it, and a save of it must read back
// as the same project.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/OperatingValues.h"
#include "blocks/ParameterSet.h"
#include "blocks/ProjectInfo.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/StatusInfo.h"
#include "files/ProjectFile.h"

namespace {

using namespace pl;

// A finding: says which check failed; libFuzzer keeps the input that led here.
#define require(condition) \
    ((condition)           \
         ? void(0)         \
         : (std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__), std::abort()))

struct Records {
    blocks::ProjectInfo projectInfo;
    blocks::OperatingValues operatingValues;
    blocks::ParameterSet parameterSet;
    blocks::ScopeSetup scopeSetup;
    blocks::CalibrationData calibrationData;
    blocks::DeviceInfo deviceInfo;
    blocks::SampleStore sampleStore;
    blocks::ParameterSet deviceParameterSet;
    blocks::StatusInfo statusInfo;
    bool modified = false;

    files::ProjectData data()
    {
        return {projectInfo, operatingValues, parameterSet,       scopeSetup, calibrationData,
                deviceInfo,  sampleStore,     deviceParameterSet, statusInfo, modified};
    }
};

template <class Block>
bool encodeBlock(const Block& b, std::span<std::uint8_t> out)
{
    return blocks::encode(b, out);
}
bool encodeBlock(const blocks::SampleStore& s, std::span<std::uint8_t> out)
{
    return s.encode(out);
}

// Whether two blocks encode to the same bytes. The buffers are kept between inputs: a fresh
// allocation of a project's size per input would cost more than the reading under test.
template <class Block>
bool sameBytes(const Block& a, const Block& b, std::size_t size)
{
    static std::vector<std::uint8_t> left, right;
    left.resize(size);
    right.resize(size);
    require(encodeBlock(a, left) && encodeBlock(b, right));
    return left == right;
}

// Records as a freshly opened program has them, in memory kept from one input to the next.
Records& freshRecords(std::unique_ptr<Records>& kept)
{
    if (!kept) {
        kept = std::make_unique<Records>();
    } else {
        std::destroy_at(kept.get());
        std::construct_at(kept.get());
    }
    return *kept;
}

// What the scope view and the status bar take from a loaded project.
void useLikeTheProgram(const Records& r)
{
    const blocks::ScopeSetup& s = r.scopeSetup;
    require(s.BinaryChannel1Signal == 0 && s.BinaryChannel4Signal == 4);
    const std::size_t length = blocks::recordLength(s);
    require(length <= blocks::SampleStore::MaxRecordLength);
    for (const double t : {0.0, -1.0, 1e300, static_cast<double>(s.AcquisitionTime)}) {
        require(blocks::sampleIndex(s, t) <= blocks::SampleStore::LastSlot);
    }
    if (length > 0) (void)blocks::sampleTime(s, length - 1);
    double sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += r.sampleStore.analog(i % 4, i);
    for (std::size_t row = 0; row < blocks::CalibrationData::Rows; ++row)
        sum += r.calibrationData.echoRowValid(row);
    (void)sum;
}

std::string scratchDirectory()
{
    const std::string dir = "/dev/shm/pl-project-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = scratchDirectory();
    // The input as a file that needs no directory entry.
    const int fd = ::memfd_create("project", MFD_CLOEXEC);
    require(fd >= 0);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        require(n > 0);
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    files::ProjectFileHooks hooks;
    static std::unique_ptr<Records> loadedRecords, againRecords;
    Records* const loaded = &freshRecords(loadedRecords);
    files::ProjectData project = loaded->data();
    const files::ProjectFileResult read = files::readProjectFile(project, path, hooks);
    ::close(fd);
    require(read.ok());
    require(read.bytes == std::min(size, files::ProjectFileSize));
    useLikeTheProgram(*loaded);

    // Saved and read again, it is the same project.
    const std::string copy = dir + "/copy.RGL";
    require(files::writeProjectFile(project, copy, hooks).ok());
    Records* const again = &freshRecords(againRecords);
    files::ProjectData reread = again->data();
    require(files::readProjectFile(reread, copy, hooks).ok());
    require(sameBytes(loaded->operatingValues, again->operatingValues, blocks::OperatingValues::Size));
    require(sameBytes(loaded->parameterSet, again->parameterSet, blocks::ParameterSet::Size));
    require(sameBytes(loaded->scopeSetup, again->scopeSetup, blocks::ScopeSetup::Size));
    require(sameBytes(loaded->calibrationData, again->calibrationData, blocks::CalibrationData::Size));
    require(sameBytes(loaded->deviceInfo, again->deviceInfo, blocks::DeviceInfo::Size));
    require(sameBytes(loaded->sampleStore, again->sampleStore, blocks::SampleStore::Size));
    return 0;
}
