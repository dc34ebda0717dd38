/*
 * Keeps the latest settings, volumes and list id it was given, counts prints and redisplays, and
 * collects added entries in order. Both ways of adding end in AddEntry, so Entries is the single
 * place to look; no list is drawn or stored.
 */
#pragma once
// A verse list for a Bible view under test: an empty frame that keeps what
// it is handed, so that the view's switching to and adding into its list
// can be checked without the verse-list frame.

#include "bibleview/BibleViewTypes.h"

#include <QFrame>
#include <algorithm>
#include <vector>

class TRecordingVerseListFrame final : public QFrame, public IVerseListFrame {
public:
    explicit TRecordingVerseListFrame(QWidget* parent = nullptr) : QFrame(parent) {
        setObjectName(QStringLiteral("fmVerseList"));
        setFrameShape(QFrame::StyledPanel);
    }

    QWidget* Widget() override { return this; }
    void ApplyViewSettings(const QString& section) override { Section = section; }
    void SetPixelsPerInch(int ppi) override { PixelsPerInch = ppi; }
    void SetVolumes(const TVolumes& volumes, const TVolumePtr& defaultVolume) override {
        Volumes = volumes;
        DefaultVolume = defaultVolume;
    }
    void LoadList(int listId) override { ListId = listId; }
    void RedisplayKeepingScroll() override { ++Redisplays; }
    void AddVerseIndexes(const std::vector<std::uint32_t>& values, const TVolumes& volumes) override {
        // Each value packs the first verse's index in its low 16 bits and the number of following
        // verses above them. A first index outside the Bible is passed over, without shifting
        // which volume belongs to the values after it.
        for (size_t i = 0; i < values.size(); ++i) {
            const int first = int(values[i] & 0xFFFF);
            const int following = int(values[i] >> 16);
            if (first < 1 || first > BibleVerseCount)
                continue;
            // A value past the end of volumes gets the first one, and an empty vector gives a null
            // volume.
            TVolumePtr volume = i < volumes.size() ? volumes[i]
                                : volumes.empty()  ? TVolumePtr()
                                                   : volumes.front();
            // 26137 with 2 following becomes 26137 to 26139, cut at the last verse; with none
            // following the end is passed as 0, a single verse.
            AddEntry(VerseIndexesToBCVR(first, following ? std::min(first + following, BibleVerseCount) : 0),
                     volume, false);
        }
    }
    void AddEntry(const TBCVR& range, const TVolumePtr& volume, bool) override {
        Entries.push_back({range, volume});
    }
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
