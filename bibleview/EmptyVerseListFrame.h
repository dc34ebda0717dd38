#pragma once
// The verse list a Bible view embeds until the verse-list frame exists: an
// empty frame that keeps what it is handed, so that the view's switching
// and adding can already be used and tested.

#include "bibleview/BibleViewTypes.h"

#include <QFrame>

#include <vector>

class TEmptyVerseListFrame final : public QFrame, public IVerseListFrame {
public:
    explicit TEmptyVerseListFrame(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void ApplyViewSettings(const QString& section) override { Section = section; }
    void SetPixelsPerInch(int ppi) override { PixelsPerInch = ppi; }
    void SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) override;
    void LoadList(int listId) override { ListId = listId; }
    void RedisplayKeepingScroll() override { ++Redisplays; }
    void AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes) override;
    void AddEntry(const TBCVR& range, const TVolumePtr& volume, bool redisplay) override;
    int Tag() const override { return FTag; }
    void SetTag(int tag) override { FTag = tag; }
    int GetListId() const override { return ListId; }
    TBCVR GetCurrentRange() const override { return CurrentRange; }
    bool GrabMode() const override { return Grab; }
    void Print() override { ++Prints; }

    struct TEntry {
        TBCVR Range;
        TVolumePtr Volume;
    };
    QString Section;
    int PixelsPerInch = 0;
    TVolumes Volumes;
    TVolumePtr DefaultVolume;
    int ListId = 0;
    int Redisplays = 0;
    TBCVR CurrentRange;
    bool Grab = false;
    int Prints = 0;
    std::vector<TEntry> Entries;

private:
    int FTag = 0;
};
