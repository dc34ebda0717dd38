#pragma once
// A portable program with the user-data store and the volume manager
// started: the user's sets made in its folders, optionally a New Testament
// whose text holds cross-references of its own, the dialogs run by a hook
// the test fills, and files asked for answered by the test.

#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "studytools/crossrefs/XrefSets.h"
#include "tests/store/VolumeTestSupport.h"

#include <QDialog>
#include <QFile>
#include <functional>

class XrefFixture : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        previousRunner = SetXrefDialogRunner([this](QDialog& dialog) {
            ++dialogsRun;
            return runDialog ? runDialog(dialog) : int(QDialog::Rejected);
        });
        previousChooser = SetXrefFileChooser([this](QWidget*, const TXrefFileRequest& request) {
            fileRequests.push_back(request);
            return chosenFile;
        });
    }
    void TearDown() override {
        SetXrefDialogRunner(previousRunner);
        SetXrefFileChooser(previousChooser);
        FreeUserDataManager();
        VolumeFixture::TearDown();
    }

    // The Bible "n" (a New Testament): Matthew 1:1 > Genesis 5:1, Matthew
    // 1:2 > Genesis 1:1 and Genesis 1:2-3.
    void OpenStores(bool withBibleSet = false) {
        if (withBibleSet)
            WriteBible(QStringLiteral("n.nt"),
                       BibleText(NewTestamentLines,
                                 {{1, "The book<RX 1.5.1>"}, {2, "Abraham<RX 1.1.1><RX 1.1.2-3>"}}));
        TFileManager::Initialize();
        CreateUserDataManager();
        CreateVolumeManager();
    }

    static TUserDataManager& Data() { return *UserDataManager(); }
    QString User(const QString& name) const { return GetUserDataFolder() + name; }

    TBXrefs* MakeSet(const QString& description, const QString& path,
                     const std::vector<std::pair<TBCV, TBCV>>& pairs = {}) {
        TBXrefs* set = Data().AddXrefsTable(description, path);
        for (const auto& [source, target] : pairs)
            set->AddXref(source, target);
        return set;
    }
    // A set in a file outside the user folder that may only be read.
    TBXrefs* MakeReadOnlySet(const QString& description, const std::vector<std::pair<TBCV, TBCV>>& pairs) {
        const QString path = Root(QStringLiteral("shared/locked.xrefs.ovm"));
        QDir().mkpath(Root(QStringLiteral("shared")));
        {
            TBXrefs made(path, nullptr, "xrefs", true, description, true);
            for (const auto& [source, target] : pairs)
                made.AddXref(source, target);
        }
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        Data().AddXrefsFile(path, false);
        return Data().GetXrefs(Data().GetXrefsCount() - 1);
    }

    static int Pairs(TBXrefs& set) {
        int total = 0, books = 0, chapters = 0, verses = 0;
        set.GetTotals(total, books, chapters, verses);
        return total;
    }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts << box.text;
        return texts;
    }

    std::function<int(QDialog&)> runDialog;
    int dialogsRun = 0;
    QString chosenFile;
    std::vector<TXrefFileRequest> fileRequests;

private:
    TXrefDialogRunner previousRunner;
    TXrefFileChooser previousChooser;
};

// A list of UTF-8 texts.
template <typename... T>
QStringList L(T... texts) {
    return {QString::fromUtf8(texts)...};
}

inline TBCV V(int book, int chapter, int verse, int span = 0) {
    return MakeBCV(book, chapter, verse) | TBCV(span);
}
