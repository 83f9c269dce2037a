#pragma once

// A main window built on a fresh root widget with one language's texts.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "kivo_analyzer_probe.h"
#include "texts/text_set.h"
#include "window/kivo_analyzer.h"
#include "window/labeled_fields.h"
#include "window/observable_var.h"
#include "window_test_support.h"

struct WindowUnderTest {
    explicit WindowUnderTest(const TextSet& texts, KivoAnalyzer::SwitchLang switch_lang = {},
                             std::optional<QString> lang = std::nullopt)
        : root(std::make_unique<QWidget>()),
          window(new KivoAnalyzer(root.get(), texts, std::move(switch_lang), std::move(lang))),
          probe(*window) {}

    // The entry field bound to `var` (found through the labelled entries of the form).
    QLineEdit* entry_of(const ObservableVar* var) const {
        for (QLineEdit* edit : root->findChildren<QLineEdit*>(QStringLiteral("entry"))) {
            if (edit->text() == var->get()) return edit;
        }
        return nullptr;
    }
    QList<QComboBox*> combos() const {
        return root->findChildren<QComboBox*>(QStringLiteral("cb"));
    }
    QList<QLineEdit*> entries() const {
        return root->findChildren<QLineEdit*>(QStringLiteral("entry"));
    }

    std::unique_ptr<QWidget> root;
    KivoAnalyzer* window;  // owned by root
    KivoAnalyzerProbe probe;
};

class WindowTest : public ::testing::TestWithParam<const TextSet*> {
  protected:
    const TextSet& texts() const { return *GetParam(); }
    bool russian() const { return std::string(GetParam()->lang) == "ru"; }
};

// Gives a run that was wrongly scheduled the time to show up.
inline void settle() { QTest::qWait(160); }

inline std::string language_name(const ::testing::TestParamInfo<const TextSet*>& info) {
    return info.param->lang;
}
