// The two language builds as the launcher uses them: loaded by path into one process, side by
// side, each exporting only its factory and keeping its texts and statics to itself.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "window/analyzer_entry.h"
#include "window_test_support.h"

namespace {

struct Build {
    void* handle = nullptr;
    KivoAnalyzerFactory factory = nullptr;
};

Build load(const char* name) {
    const std::string path = std::string(QOR_PROGRAM_DIR) + "/lib" + name + ".so";
    Build build;
    build.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (build.handle) {
        build.factory =
            reinterpret_cast<KivoAnalyzerFactory>(dlsym(build.handle, kAnalyzerFactorySymbol));
    }
    return build;
}

QString subtitle_of(QWidget* root) {
    return root->findChild<QLabel*>(QStringLiteral("title"))
        ->parentWidget()
        ->findChildren<QLabel*>()
        .value(1)
        ->text();
}

// The text of the month card (the only value in 22-point type) of the window on `root`.
QString month_profit(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->font().pointSize() == 22) return label->text();
    }
    return {};
}

// Sets the payout field of the window on `root` and waits for the month card to change.
QString month_profit_after_payout(QWidget* root, const QString& payout) {
    const QString before = month_profit(root);
    root->findChildren<QLineEdit*>(QStringLiteral("entry")).value(3)->setText(payout);
    // The caller checks the figure itself; an unchanged one is its failure, not this wait's.
    static_cast<void>(QTest::qWaitFor([&] { return month_profit(root) != before; }, 2000));
    return month_profit(root);
}

struct DynamicSymbols {
    std::vector<std::string> defined_global;  // what other modules can bind to
    int unique = 0;                           // process-wide unique symbols (STB_GNU_UNIQUE)
};

// The dynamic symbol table of a 64-bit ELF shared library.
DynamicSymbols dynamic_symbols(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    DynamicSymbols symbols;
    if (bytes.size() < sizeof(Elf64_Ehdr)) return symbols;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const char* names = bytes.data() + sections[sections[i].sh_link].sh_offset;
        const auto* entries =
            reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned char bind = ELF64_ST_BIND(entries[k].st_info);
            if (bind == STB_GNU_UNIQUE) ++symbols.unique;
            if (entries[k].st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK)) {
                symbols.defined_global.emplace_back(names + entries[k].st_name);
            }
        }
    }
    return symbols;
}

struct Switch {
    QStringList calls;
    static void call(void* context, const char* lang) {
        static_cast<Switch*>(context)->calls << QString::fromUtf8(lang);
    }
};

}  // namespace

TEST(LanguageBuilds, SymbolTableHoldsTheFactoryAloneAndNothingUnique) {
    for (const char* name : {"analyzer", "lindrel"}) {
        const DynamicSymbols symbols =
            dynamic_symbols(std::string(QOR_PROGRAM_DIR) + "/lib" + name + ".so");
        EXPECT_EQ(symbols.defined_global, std::vector<std::string>{kAnalyzerFactorySymbol}) << name;
        EXPECT_EQ(symbols.unique, 0) << name;
    }
}

TEST(LanguageBuilds, EachExportsOnlyItsFactory) {
    for (const char* name : {"analyzer", "lindrel"}) {
        Build build = load(name);
        ASSERT_NE(build.handle, nullptr) << dlerror();
        EXPECT_NE(build.factory, nullptr) << name;
        // Nothing of the window, the engine or the texts can be reached from outside.
        for (const char* hidden :
             {"_Z8text_setv", "_Z11ru_text_setv", "_Z11en_text_setv", "ru_window_texts",
              "en_window_texts", "_ZN12KivoAnalyzer10_calculateEv",
              "_ZN12KivoAnalyzer16staticMetaObjectE",
              "_ZN6engine9calculateERKNS_11OfferParamsERK11EngineTexts"}) {
            EXPECT_EQ(dlsym(build.handle, hidden), nullptr) << name << " exports " << hidden;
        }
    }
}

TEST(LanguageBuilds, BothLiveSideBySideWithTheirOwnTexts) {
    Build analyzer = load("analyzer");
    Build lindrel = load("lindrel");
    ASSERT_TRUE(analyzer.factory && lindrel.factory);
    EXPECT_NE(reinterpret_cast<void*>(analyzer.factory), reinterpret_cast<void*>(lindrel.factory));

    Switch ru_switch;
    auto ru_root = std::make_unique<QWidget>();
    analyzer.factory(ru_root.get(), &Switch::call, &ru_switch, "ru");
    auto en_root = std::make_unique<QWidget>();
    lindrel.factory(en_root.get(), nullptr, nullptr, nullptr);

    // Each window speaks its own build's language, also after the other was built.
    EXPECT_EQ(subtitle_of(ru_root.get()),
              "Профессиональный инструмент для оценки перспективности офферов");
    EXPECT_EQ(subtitle_of(en_root.get()), "Professional tool for evaluating offer potential");
    EXPECT_EQ(ru_root->findChildren<QComboBox*>(QStringLiteral("cb"))[0]->currentText(),
              "CPC - За клики");
    EXPECT_EQ(en_root->findChildren<QComboBox*>(QStringLiteral("cb"))[0]->currentText(),
              "CPC - Per click");
    EXPECT_EQ(ru_root->windowTitle(), "Qor Lumet");
    EXPECT_EQ(en_root->windowTitle(), "Qor Lumet");

    // The million suffix is each build's own letter.
    EXPECT_EQ(month_profit_after_payout(ru_root.get(), "5000"), "+2.9\u041c\u20bd");
    EXPECT_EQ(month_profit_after_payout(en_root.get(), "5000"), "+2.9M\u20bd");

    // A window built without a language code accents its build's default: English here.
    auto* en_label = en_root->findChild<QLabel*>(QStringLiteral("en_btn"));
    EXPECT_EQ(en_label->palette().color(QPalette::WindowText).name(), "#a855f7");

    // The language labels reach the launcher's callback with its context.
    QTest::mouseClick(ru_root->findChild<QLabel*>(QStringLiteral("en_btn")), Qt::LeftButton);
    EXPECT_EQ(ru_switch.calls, QStringList{"en"});
    QTest::mouseClick(en_label, Qt::LeftButton);  // no callback: nothing happens

    // Destroying one window leaves the other working.
    QPointer<QWidget> en_child = en_label;
    en_root.reset();
    EXPECT_TRUE(en_child.isNull());
    EXPECT_EQ(month_profit_after_payout(ru_root.get(), "9000"), "+5.3\u041c\u20bd");
}

TEST(LanguageBuilds, RebuildingAfterASwitchStartsFromTheDefaults) {
    Build analyzer = load("analyzer");
    ASSERT_NE(analyzer.factory, nullptr);
    for (int round = 0; round < 3; ++round) {
        auto root = std::make_unique<QWidget>();
        analyzer.factory(root.get(), nullptr, nullptr, "ru");
        QLineEdit* payout = root->findChildren<QLineEdit*>(QStringLiteral("entry")).value(3);
        EXPECT_EQ(payout->text(), "1400") << round;
        payout->setText("123");
        // Destroyed within 100 ms of a write: the pending run must not outlive the window.
    }
    QTest::qWait(200);
}
