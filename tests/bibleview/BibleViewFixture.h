#pragma once
// The Bible view over two copies of the sample Bible ("kjv" and "second"),
// with or without the built-in English book names.

#include "bibleview/uFmBibleView.h"
#include "markup/render/VerseCopy.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/LanguageTestSupport.h"

#include <QApplication>
#include <QMimeData>
#include <memory>

// The built-in English book names and messages as a member of a fixture,
// which sets them up and tears them down in its own order.
class EnglishNames : public EnglishBookNamesTest {
public:
    void SetUp() override { EnglishBookNamesTest::SetUp(); }
    void TearDown() override { EnglishBookNamesTest::TearDown(); }
    void TestBody() override {}
    TbsPolyglotManager& Manager() { return manager; }
    QString Folder() const { return dir.path(); }
};

class BibleViewFixture : public SampleBiblesFixture {
protected:
    // A view over both Bibles, "kjv" shown, keeping its settings in the
    // section; the test sets its hooks before it shows it.
    std::unique_ptr<TfmBibleView> NewView(const QString& section) {
        auto view = std::make_unique<TfmBibleView>();
        view->SetIniSection(section);
        view->BuildTabBar({kjv, second}, kjv);
        return view;
    }
    // Copy hooks whose clipboard drops what it is given; the test adds the
    // keys held and the dialog.
    static CopyVerses::TCopyVerseHooks DroppingCopyHooks() {
        CopyVerses::TCopyVerseHooks hooks;
        hooks.PutOnClipboard = [](QMimeData* data) {
            delete data;
            return true;
        };
        return hooks;
    }
    // Shown at the tests' size, its first events handled.
    static void Show(TfmBibleView& view) {
        view.resize(700, 420);
        view.show();
        QApplication::processEvents();
    }
};

// The Bible view's fixture with the English book names and the program's
// own messages, for the tests that read references.
class EnglishBibleViewFixture : public BibleViewFixture {
protected:
    void SetUp() override {
        BibleViewFixture::SetUp();
        names.SetUp();
        OpenSampleBibles();
    }
    void TearDown() override {
        names.TearDown();
        BibleViewFixture::TearDown();
    }

    EnglishNames names;
};
