#include "launcher/build_loader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
    BuildLoader loader(program.path());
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
    BuildLoader loader(program.path());
    KivoAnalyzerFactory first = loader.get_analyzer_class("en");
    ASSERT_TRUE(program.remove("lindrel"));
    EXPECT_EQ(loader.get_analyzer_class("en"), first);
}

TEST(BuildLoader, AMissingBuildIsALoadErrorNamingTheModule) {
    FakeProgramFolder program({"analyzer"});
    BuildLoader loader(program.path());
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
    BuildLoader loader(program.path());
    EXPECT_THROW(loader.get_analyzer_class("ru"), LoadError);
}

TEST(BuildLoader, PackagedProgramFindsABuildInItsExtractionFolder) {
    QTemporaryDir empty_program;
    FakeProgramFolder extracted({"lindrel"});
    BuildLoader loader(empty_program.path(), extracted.path());
    EXPECT_NE(loader.get_analyzer_class("en"), nullptr);
    EXPECT_TRUE(loader.is_loaded("lindrel"));

    // Found in neither place: the ordinary load error.
    try {
        loader.get_analyzer_class("ru");
        FAIL() << "loaded a build that is not there";
    } catch (const LoadError& error) {
        EXPECT_STREQ(error.what(), "Не удалось загрузить модуль analyzer");
    }
}

}  // namespace
