/*
 * Writes results to whatever the given name leads to: a regular file, a FIFO, a device or a link.
 * The tests cover content handed over whole and content delivered in pieces by a producer, which
 * receives a sink and returns an empty string on success or its reason for giving up. An output
 * that is also one of the listed inputs must be refused, both by write and by the check that can
 * be made beforehand. After each save the tests look at the content and at the kind of file left
 * behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/OutputFile.h"

namespace pl::files {
namespace {

namespace fs = std::filesystem;

// Each test works in its own directory, which is removed with everything in it afterwards.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pl-output-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    static void put(const std::string& p, const std::string& text)
    {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string content(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Uses stat, which follows symbolic links, and keeps only the file type bits, so permissions
    // do not matter to the comparison.
    static mode_t typeOf(const std::string& p)
    {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & S_IFMT;
    }

    std::string dir;
};

TEST_F(OutputFileTest, ARegularFileIsCreatedOrReplacedWholeUnderTheNameAsGiven)
{
    // A name that is not UTF-8 is a name like any other: the file gets exactly these bytes.
    const std::string odd = path("n\xff.pdf");
    ASSERT_TRUE(output_file::write(odd, "first").ok);
    EXPECT_EQ(content(odd), "first");
    // EF BF BD is the UTF-8 form of the replacement character. Such a file would exist if the name
    // had been converted as text on its way to the system.
    EXPECT_FALSE(fs::exists(path("n\xEF\xBF\xBD.pdf")));

    // The old content is far longer than the new, so a file written over without being cut would
    // still show a tail of x.
    put(path("old.csv"), std::string(1000, 'x'));
    ASSERT_TRUE(output_file::write(path("old.csv"), "short").ok);
    EXPECT_EQ(content(path("old.csv")), "short");
    EXPECT_EQ(typeOf(path("old.csv")), static_cast<mode_t>(S_IFREG));
}

TEST_F(OutputFileTest, AFifoIsWrittenInPlaceAndStaysAFifo)
{
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is open first, so the writer's open does not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Five bytes fit into the pipe's buffer, so the write finishes before this same thread reads
    // them back.
    const FileWriteResult r = output_file::write(fifo, "rows\n");
    EXPECT_TRUE(r.ok) << r.detail;
    // Zero filled and larger than the text, so the bytes read are terminated when turned into a
    // string.
    char buffer[16] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "rows\n");
    ::close(reader);
    EXPECT_EQ(typeOf(fifo), static_cast<mode_t>(S_IFIFO));
}

TEST_F(OutputFileTest, AFullDeviceIsAFailureAndStaysADevice)
{
    // Reached through a link, as a careless --pdf would; the device refuses every byte.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    fs::create_symlink("/dev/full", path("full.pdf"));
    const FileWriteResult r = output_file::write(path("full.pdf"), std::string(100000, 'p'));
    EXPECT_FALSE(r.ok);
    // Opening /dev/full succeeds and the error comes only with the data, so the detail has to name
    // the write step.
    EXPECT_NE(r.detail.find("write"), std::string::npos) << r.detail;
    // A save by rename could have put a regular file in place of the device or the link; both must
    // still be what they were.
    EXPECT_EQ(typeOf("/dev/full"), static_cast<mode_t>(S_IFCHR));
    EXPECT_TRUE(fs::is_symlink(path("full.pdf")));
}

TEST_F(OutputFileTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    put(path("job.RGL"), "project");
    fs::create_hard_link(path("job.RGL"), path("hard.pdf"));
    fs::create_symlink("job.RGL", path("soft.pdf"));
    // The same file is reached by its own name, by a path with "./", by a hard link and by a
    // symbolic link. Comparing names would miss the last three, so the files themselves have to be
    // compared.
    for (const std::string& out : {path("job.RGL"), path("./job.RGL"), path("hard.pdf"), path("soft.pdf")}) {
        // other.RGL does not exist, which must not keep the match with the second input from being
        // found.
        const FileWriteResult r = output_file::write(out, "picture", {path("other.RGL"), path("job.RGL")});
        EXPECT_FALSE(r.ok) << out;
        EXPECT_NE(r.detail.find("input"), std::string::npos) << r.detail;
        EXPECT_FALSE(output_file::check(out, {path("job.RGL")}).ok) << out;
    }
    EXPECT_EQ(content(path("job.RGL")), "project");
    // Another file, or one that does not exist yet, is nobody's input.
    EXPECT_TRUE(output_file::write(path("new.pdf"), "picture", {path("job.RGL")}).ok);
    EXPECT_TRUE(output_file::check(path("missing.pdf"), {path("job.RGL")}).ok);
}

TEST_F(OutputFileTest, ProducedContentReplacesTheFileOnlyWhenTheProducerFinishes)
{
    // Three pieces, and a producer that gives up after the second: the old file stays whole,
    // whether it is replaced by rename or, having a second hard link, written in place.
    const auto pieces = [](bool finish) {
        // The sink returns false once the output has failed, and the producer then stops. The text
        // it returns becomes the detail of the result.
        return [finish](const PieceSink& put) {
            if (!put("one,") || !put("two,")) return std::string("output failed");
            if (!finish) return std::string("chunk 2 damaged");
            put("three");
            return std::string();
        };
    };
    put(path("linked.csv"), "old");
    // The second hard link rules out a rename, which would leave second.csv with the old content.
    fs::create_hard_link(path("linked.csv"), path("second.csv"));
    for (const std::string name : {"plain.csv", "linked.csv"}) {
        const std::string out = path(name);
        if (!fs::exists(out)) put(out, "old");
        const FileWriteResult failed = output_file::write(out, pieces(false));
        EXPECT_FALSE(failed.ok) << name;
        EXPECT_TRUE(failed.producerFailed) << name;
        EXPECT_EQ(failed.detail, "chunk 2 damaged") << name;
        if (name == "plain.csv") {
            EXPECT_EQ(content(out), "old") << name;
        }

        const FileWriteResult done = output_file::write(out, pieces(true));
        EXPECT_TRUE(done.ok) << name << ": " << done.detail;
        EXPECT_EQ(content(out), "one,two,three") << name;
    }
    EXPECT_EQ(content(path("second.csv")), "one,two,three");
    // Neither the failed nor the finished runs may leave a temporary file in the directory.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    // A device that takes nothing stops the producer at its first piece.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Counts the pieces accepted. The limit of 1000 ends the loop should the sink keep accepting,
    // and 0 shows that the very first piece was already refused.
    int asked = 0;
    const FileWriteResult full = output_file::write("/dev/full", [&](const PieceSink& put) {
        while (put("rows\n") && asked < 1000) ++asked;
        return std::string();
    });
    EXPECT_FALSE(full.ok);
    // The producer returned an empty string, so the failure is put down to the output and not to
    // the producer.
    EXPECT_FALSE(full.producerFailed);
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace pl::files
