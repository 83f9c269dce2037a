#include "launcher/build_loader.h"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "fake_program.h"

namespace {

TEST(BuildChoice, OnlyExactlyEnSelectsTheEnglishBuild) {
    const std::pair<std::string, std::string> cases[] = {
        {"en", "lindrel"}, {"ru", "analyzer"}, {"EN", "analyzer"},
        {"", "analyzer"},  {"de", "analyzer"}, {"en ", "analyzer"},
    };
    for (const auto& [lang, module] : cases) EXPECT_EQ(module_name_for(lang), module) << lang;
}

TEST(BuildLoader, LoadsEachBuildFromTheProgramFolder) {
    FakeProgramFolder program;
    BuildLoader loader(program.path(), FakeProgramFolder::record());
    EXPECT_FALSE(loader.is_loaded("analyzer"));
    KivoAnalyzerFactory ru = loader.get_analyzer_class("ru");
    KivoAnalyzerFactory en = loader.get_analyzer_class("en");
    ASSERT_NE(ru, nullptr);
    ASSERT_NE(en, nullptr);
    EXPECT_NE(ru, en);
    EXPECT_EQ(loader.get_analyzer_class(), ru);  // "ru" when no code is given
    EXPECT_TRUE(loader.is_loaded("analyzer"));
    EXPECT_TRUE(loader.is_loaded("lindrel"));
}

TEST(BuildLoader, ALoadedBuildIsReusedNotLoadedAgain) {
    FakeProgramFolder program;
    BuildLoader loader(program.path(), FakeProgramFolder::record());
    KivoAnalyzerFactory first = loader.get_analyzer_class("en");
    ASSERT_TRUE(program.remove("lindrel"));
    EXPECT_EQ(loader.get_analyzer_class("en"), first);
}

TEST(BuildLoader, AMissingBuildIsALoadErrorNamingTheModule) {
    FakeProgramFolder program({"analyzer"});
    BuildLoader loader(program.path(), FakeProgramFolder::record());
    try {
        loader.get_analyzer_class("en");
        FAIL() << "loaded a build that is not there";
    } catch (const LoadError& error) {
        EXPECT_STREQ(error.what(), "Не удалось загрузить модуль lindrel");
    }
    EXPECT_FALSE(loader.is_loaded("lindrel"));
    EXPECT_NE(loader.get_analyzer_class("ru"), nullptr);
}

TEST(BuildLoader, AFileThatIsNoBuildIsALoadError) {
    QTemporaryDir program;
    QFile junk(build_file_path(program.path(), "analyzer"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    BuildLoader loader(program.path(), FakeProgramFolder::record());
    EXPECT_THROW(loader.get_analyzer_class("ru"), LoadError);
}

// Copies of a real stand-in build, damaged the ways a file is damaged by an interrupted copy
// or a build for another machine. Each must be a load error before the system loader sees it:
// a truncated file otherwise ends the process with SIGBUS inside the loader.
struct DamagedBuild {
    const char* name;
    void (*damage)(QFile& file);
    // Whether the completeness check alone tells the damage (a cut does); the others keep
    // the file's length and shape and are told by its digest only.
    bool incomplete = true;
};

void PrintTo(const DamagedBuild& build, std::ostream* os) { *os << build.name; }

void truncate_to_half(QFile& file) { file.resize(file.size() / 2); }
void truncate_to_last_byte_missing(QFile& file) { file.resize(file.size() - 1); }
void keep_only_the_header(QFile& file) { file.resize(64); }
void keep_nothing(QFile& file) { file.resize(0); }
void write_byte_at(QFile& file, qint64 offset, char byte) {
    file.seek(offset);
    file.write(&byte, 1);
}
// Cut inside the loadable segments, with the section header table taken out first so that only
// the segments tell that the file is short (a stripped library has no such table).
void segments_cut_without_section_table(QFile& file) {
    Elf64_Ehdr header;
    file.seek(0);
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    std::uint64_t loadable_end = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        file.seek(qint64(header.e_phoff + i * sizeof segment));
        file.read(reinterpret_cast<char*>(&segment), sizeof segment);
        if (segment.p_type == PT_LOAD)
            loadable_end =
                std::max<std::uint64_t>(loadable_end, segment.p_offset + segment.p_filesz);
    }
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    file.seek(0);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.resize(qint64(loadable_end) - 1);
}
// The program header of the first segment of `type`, and where it stands in the file.
Elf64_Phdr segment_of_type(QFile& file, std::uint32_t type, qint64& where) {
    Elf64_Ehdr header;
    file.seek(0);
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        where = qint64(header.e_phoff + i * sizeof segment);
        file.seek(where);
        file.read(reinterpret_cast<char*>(&segment), sizeof segment);
        if (segment.p_type == type) return segment;
    }
    ADD_FAILURE() << "no segment of type " << type;
    return {};
}
// Blocks allocated and never written (a power loss during the copy): the file keeps its
// length, its dynamic section reads as zeros.
void dynamic_section_zeroed(QFile& file) {
    qint64 where = 0;
    const Elf64_Phdr dynamic = segment_of_type(file, PT_DYNAMIC, where);
    file.seek(qint64(dynamic.p_offset));
    file.write(QByteArray(qsizetype(dynamic.p_filesz), '\0'));
}
// One byte of the dynamic segment's address in its program header: the loader would look for
// the dynamic section far outside the library.
void program_header_byte_changed(QFile& file) {
    qint64 where = 0;
    segment_of_type(file, PT_DYNAMIC, where);
    write_byte_at(file, where + qint64(offsetof(Elf64_Phdr, p_vaddr)) + 5, char(0x40));
}
// One byte in the middle of the code.
void code_byte_changed(QFile& file) {
    qint64 where = 0;
    const Elf64_Phdr text = segment_of_type(file, PT_LOAD, where);
    file.seek(qint64(text.p_offset + text.p_filesz / 2));
    char byte = 0;
    file.read(&byte, 1);
    write_byte_at(file, qint64(text.p_offset + text.p_filesz / 2), char(byte ^ 0x01));
}
void another_machine(QFile& file) { write_byte_at(file, 18, char(0xB7)); }  // e_machine AArch64
void another_class(QFile& file) { write_byte_at(file, 4, 1); }              // EI_CLASS 32-bit
void not_a_shared_object(QFile& file) { write_byte_at(file, 16, 2); }       // e_type ET_EXEC

class DamagedBuildTest : public ::testing::TestWithParam<DamagedBuild> {};

TEST_P(DamagedBuildTest, IsALoadErrorNotACrash) {
    FakeProgramFolder program({"analyzer"});
    const QString path = build_file_path(program.path(), "analyzer");
    ASSERT_TRUE(is_complete_shared_library(path)) << "the undamaged stand-in build";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    GetParam().damage(file);
    file.close();

    EXPECT_EQ(is_complete_shared_library(path), !GetParam().incomplete);
    BuildLoader loader(program.path(), FakeProgramFolder::record());
    try {
        loader.get_analyzer_class("ru");
        FAIL() << "loaded a damaged build";
    } catch (const LoadError& error) {
        EXPECT_STREQ(error.what(), "Не удалось загрузить модуль analyzer");
    }
    EXPECT_FALSE(loader.is_loaded("analyzer"));
}

INSTANTIATE_TEST_SUITE_P(
    Builds, DamagedBuildTest,
    ::testing::Values(DamagedBuild{"TruncatedToHalf", truncate_to_half},
                      DamagedBuild{"LastByteMissing", truncate_to_last_byte_missing},
                      DamagedBuild{"OnlyTheHeaderLeft", keep_only_the_header},
                      DamagedBuild{"SegmentsCutNoSectionTable", segments_cut_without_section_table},
                      DamagedBuild{"Empty", keep_nothing},
                      DamagedBuild{"ForAnotherMachine", another_machine},
                      DamagedBuild{"ForAnotherWordSize", another_class},
                      DamagedBuild{"AnExecutableNotALibrary", not_a_shared_object},
                      DamagedBuild{"DynamicSectionZeroed", dynamic_section_zeroed, false},
                      DamagedBuild{"ProgramHeaderByteChanged", program_header_byte_changed, false},
                      DamagedBuild{"CodeByteChanged", code_byte_changed, false}),
    [](const ::testing::TestParamInfo<DamagedBuild>& case_info) {
        return std::string(case_info.param.name);
    });

TEST(BuildLoader, ARealBuildPassesTheCompletenessCheck) {
    // Both stand-ins, as built.
    FakeProgramFolder program;
    EXPECT_TRUE(is_complete_shared_library(build_file_path(program.path(), "analyzer")));
    EXPECT_TRUE(is_complete_shared_library(build_file_path(program.path(), "lindrel")));
    EXPECT_FALSE(is_complete_shared_library(program.path() + QStringLiteral("/missing.so")));

    // A library stripped of its section header table is whole, and loads.
    QFile stripped(build_file_path(program.path(), "lindrel"));
    ASSERT_TRUE(stripped.open(QIODevice::ReadWrite));
    Elf64_Ehdr header;
    ASSERT_EQ(stripped.read(reinterpret_cast<char*>(&header), sizeof header),
              qint64(sizeof header));
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    stripped.seek(0);
    stripped.write(reinterpret_cast<const char*>(&header), sizeof header);
    stripped.close();
    EXPECT_TRUE(is_complete_shared_library(stripped.fileName()));
    ASSERT_TRUE(stripped.open(QIODevice::ReadOnly));
    const QByteArray bytes = stripped.readAll();
    const std::vector<qor::ShippedFile> record{
        {"liblindrel.so", std::uint64_t(bytes.size()),
         qor::digest_of(bytes.constData(), std::size_t(bytes.size()))}};
    BuildLoader loader(program.path(), record);
    EXPECT_NE(loader.get_analyzer_class("en"), nullptr);
}

// The record decides: a build it does not name is not loaded, and neither is a whole, working
// build whose content is not the recorded one (another build put at its name).
TEST(BuildLoader, OnlyTheRecordedContentIsLoaded) {
    FakeProgramFolder program;
    std::vector<qor::ShippedFile> only_english;
    for (const qor::ShippedFile& file : FakeProgramFolder::record())
        if (file.path == "liblindrel.so") only_english.push_back(file);
    ASSERT_EQ(only_english.size(), 1u);
    BuildLoader loader(program.path(), only_english);
    EXPECT_THROW(loader.get_analyzer_class("ru"), LoadError) << "a build missing from the record";
    EXPECT_FALSE(loader.is_loaded("analyzer"));
    EXPECT_NE(loader.get_analyzer_class("en"), nullptr);

    FakeProgramFolder swapped;
    ASSERT_TRUE(swapped.remove("analyzer"));
    ASSERT_TRUE(QFile::copy(build_file_path(swapped.path(), "lindrel"),
                            build_file_path(swapped.path(), "analyzer")));
    BuildLoader swapped_loader(swapped.path(), FakeProgramFolder::record());
    EXPECT_THROW(swapped_loader.get_analyzer_class("ru"), LoadError)
        << "a complete library with another content";
    EXPECT_FALSE(swapped_loader.is_loaded("analyzer"));
}

// The peak memory of this process so far, in KiB.
long peak_memory_kb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What stands at a build's name is judged by its type and size before a byte of it is read: a
// pipe, a device, a huge file, a folder or a link is a load error at once, and nothing of it is
// waited on or read into memory.
TEST(BuildLoader, ABuildThatIsNoRegularFileOfItsRecordedSizeIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<bool(const QByteArray& at)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0600) == 0; }},
        {"a link to /dev/zero",
         [](const QByteArray& at) { return ::symlink("/dev/zero", at.constData()) == 0; }},
        {"a sparse file of 3 GiB",
         [](const QByteArray& at) {
             const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(3) << 30) == 0;
             if (fd >= 0) ::close(fd);
             return made;
         }},
        {"a folder", [](const QByteArray& at) { return ::mkdir(at.constData(), 0700) == 0; }},
        {"a link to the very build",
         [](const QByteArray& at) {
             const QByteArray built =
                 QFile::encodeName(build_file_path(QStringLiteral(FAKE_PROGRAM_DIR), "analyzer"));
             return ::symlink(built.constData(), at.constData()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProgramFolder program({"lindrel"});
        const QByteArray at = QFile::encodeName(build_file_path(program.path(), "analyzer"));
        ASSERT_TRUE(c.make(at));
        BuildLoader loader(program.path(), FakeProgramFolder::record());
        const long memory_before = peak_memory_kb();
        auto attempt = std::async(std::launch::async, [&]() -> std::string {
            try {
                loader.get_analyzer_class("ru");
                return "loaded";
            } catch (const LoadError&) {
                return "load error";
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        // A generous bound for a busy machine; a read that waits for a writer never ends.
        const bool ended = attempt.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "still waiting on the file";
        if (!ended) {
            // Let the waiting open go on: a writer comes and goes.
            const int writer = ::open(at.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        EXPECT_EQ(attempt.get(), "load error");
        EXPECT_FALSE(loader.is_loaded("analyzer"));
        EXPECT_LT(peak_memory_kb() - memory_before, 64 * 1024) << "read into memory";
        EXPECT_NE(loader.get_analyzer_class("en"), nullptr) << "the other build still loads";
    }
}

}  // namespace
