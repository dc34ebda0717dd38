/*
 * Makes a Bible view that is frame and IBibleView in one object, with no adapter between them.
 * Opening, restoring and going to a verse all end in GoToVerse, which shows the chapter in the
 * current volume or else the manager's default. Linking and activation are mostly inert: links are
 * stored, but linking always reads as off.
 */
#include "shell/PlainBibleView.h"

#include "bibleview/uFmBibleView.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/versification/ovConst.h"
#include "shell/ShellViews.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

namespace {

const QString VerseKey = QStringLiteral("dbv.vi");

class TPlainBibleView final : public TfmBibleView, public IBibleView {
public:
    explicit TPlainBibleView(QWidget* owner) : TfmBibleView(owner) {
        if (TVolumeManager* volumes = VolumeManager())
            BuildTabBar(volumes->Volumes(), volumes->DefaultVolume());
        // A new view shows the beginning until its state says otherwise.
        QMetaObject::invokeMethod(this, [this] {
            // Runs from the event loop, after the code that made the view has had the chance to
            // call LoadState. If that already showed a passage, the reference isn't empty and the
            // restored verse stays.
            if (VsRef().empty())
                GoToVerse(1);
        }, Qt::QueuedConnection);
    }
    QWidget* Frame() override { return this; }
    void SetViewNumber(int) override {}
    void LoadState(TTntCustomIniFile& ini, const QString& section) override {
        SetIniSection(section);
        // The present id is the default, so a section without the key leaves it unchanged.
        FId = ini.ReadString(section, QStringLiteral("dbv.id"), FId);
        const int verse = ini.ReadInteger(section, VerseKey, 1);
        // Out-of-range values fall back to the first verse: 0 and 31103 become 1, while 31102 is
        // kept.
        GoToVerse(verse >= 1 && verse <= 31102 ? verse : 1);
    }
    void SaveState(TTntCustomIniFile& ini, const QString& section) override {
        ini.WriteString(section, QStringLiteral("dbv.id"), FId);
        // A view that has no verse yet writes 1, so the stored value is never below the range
        // LoadState accepts.
        ini.WriteInteger(section, VerseKey, VerseAbsolute() > 0 ? VerseAbsolute() : 1);
    }
    QString Id() const override { return FId; }
    void SetId(const QString& id) override { FId = id; }
    QList<IBibleView*> LinkedViews() const override { return FLinked; }
    void AddLinkedView(IBibleView* view) override { FLinked << view; }
    // Adding doesn't check for duplicates, so removal takes out every occurrence. The pointers are
    // not owned.
    void RemoveLinkedView(IBibleView* view) override { FLinked.removeAll(view); }
    bool LinkingOn() const override { return false; }
    void SetSyncEnabled(bool) override {}
    void SetSyncChecked(bool) override {}
    void SetActive(bool) override {}
    bool AskToSave() override { return true; }
    void GoToVerse(int verseIndex) override {
        TVolumePtr volume = CurrentVolume();
        // With neither a current nor a default volume the call does nothing.
        if (!volume && VolumeManager())
            volume = VolumeManager()->DefaultVolume();
        if (volume)
            ShowChapter(VerseIndexToVsRefArray(verseIndex), volume, false);
    }

private:
    QString FId;
    QList<IBibleView*> FLinked;
};

} // namespace

void RegisterPlainBibleViewFactory() {
    TViewFactories factories = ViewFactories();
    factories.BibleView = [](QWidget* owner) -> IBibleView* { return new TPlainBibleView(owner); };
    RegisterViewFactories(factories);
}
