#pragma once
// The Bible search box in a Bible view's tab bar: a very small verse-select
// edit used only for its completion list. While the user types, it lists
// the view's Bibles whose titles match; a choice posts ShowInVolumeEvent
// with the Bible to the view, which shows its passage there. At rest the
// box is a narrow button-like field; it widens when it takes the focus and
// narrows again when it loses it, each within a tenth of a second.

#include "bibleview/TVerseSelectEdit.h"
#include "store/TVolumes.h"

#include <QEvent>
#include <functional>

// Posted to the view: show the current passage in the volume.
constexpr int WM_OV_SHOWINVOLUME = 0x489;
constexpr QEvent::Type ShowInVolumeEvent = QEvent::Type(QEvent::User + WM_OV_SHOWINVOLUME);

class TShowInVolumeEvent : public QEvent {
public:
    explicit TShowInVolumeEvent(TVolumePtr volume) : QEvent(ShowInVolumeEvent), Volume(std::move(volume)) {}
    TVolumePtr Volume;
};

namespace BibleSearch {

// The short title, and " (" + the description + ")" when that differs.
QString CandidateText(const TVolume& volume);
// The volumes whose short title and the text agree over the shorter of the
// two, case ignored (all of them for no text), then the others whose
// candidate text holds the text, case ignored, each once, both in the
// given order.
TVolumes Candidates(const TVolumes& volumes, const QString& text);

// Steps the width one pixel at a time from one width towards the other,
// stopping when the time since the start (by GetTickCount) reaches the
// limit, then sets the final width.
void AnimateWidth(int from, int to, int finalWidth, uint32_t limitMs, const std::function<void(int width)>& setWidth);

} // namespace BibleSearch

class TBibleSearchBox : public TVerseSelectEdit {
    Q_OBJECT
public:
    static constexpr int RestWidth = 15;
    static constexpr int WideWidth = 35;

    // Candidates come from the volumes the function gives; choices go to
    // the receiver.
    TBibleSearchBox(QWidget* parent, std::function<TVolumes()> volumes, QObject* receiver);

    // The volumes of the candidates now in the list, by row.
    const TVolumes& Listed() const { return FListed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BoxEnter();
    void BoxExit();

    std::function<TVolumes()> FVolumes;
    QObject* FReceiver;
    TVolumes FListed;
};
