/*
 * Checks that dragged verses are recognised again in the data of a drop, and that they keep their
 * volume usable by themselves, whatever its manager does meanwhile.
 */
#include "bibleview/TDraggedVerses.h"

#include "store/TVolume.h"
#include "store/TVolumeManager.h"
#include "tests/store/VolumeTestSupport.h"

#include <memory>

namespace {

TEST(DraggedVerses, FoundInTheDropData) {
    auto dragged = std::make_unique<TDraggedVerses>();
    dragged->Add(26137, 7, nullptr);
    const QMimeData& data = *dragged;
    const TDraggedVerses* found = TDraggedVerses::FromMimeData(&data);
    ASSERT_EQ(found, dragged.get());
    ASSERT_EQ(found->Items().size(), 1u);
    EXPECT_EQ(found->Items()[0].VerseIndex, 26137);
    EXPECT_EQ(found->Items()[0].Value, 7);
    QMimeData other;
    other.setText(QStringLiteral("John 3:16"));
    // Plain text is not taken for verses, even when it reads like a reference.
    EXPECT_EQ(TDraggedVerses::FromMimeData(&other), nullptr);
}

using DraggedVersesFromVolumes = VolumeFixture;

// The volume a drag carries stays whole when the manager reloads it, and
// after the manager is gone.
TEST_F(DraggedVersesFromVolumes, DropAfterAReload) {
    Write(Program(QStringLiteral("compact")), "");
    Start();
    WriteBible(QStringLiteral("n.nt"), BibleText(NewTestamentLines));
    TFileManager::Initialize();
    TVolumeManager& manager = CreateVolumeManager();
    constexpr int MatthewOne = 23146;
    TDraggedVerses dragged;
    dragged.Add(MatthewOne, 0, manager.FindByName(QStringLiteral("n")));

    // Neither this call nor the next may take the volume from the drag, whose item is read
    // afterwards.
    manager.ReloadVolume(manager.FindByName(QStringLiteral("n")));
    FreeVolumeManager();
    const TDraggedVerse& item = dragged.Items().front();
    ASSERT_NE(item.Volume, nullptr);
    EXPECT_EQ(item.Volume->GetVerseText(item.VerseIndex), "v1");
}

} // namespace
