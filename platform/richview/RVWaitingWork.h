#pragma once
// Work that waits for pictures from outside (what writes a document out,
// the pictures a print needs), run with the window answering: the work runs
// on a thread of its own while this thread, the GUI thread, serves its
// events. For about the first half second the windows repaint and take no
// input (it waits in the queue); then a progress dialog with Cancel shows,
// modal, and the input goes to it. Cancel (also the dialog's Esc or close),
// a close of the window (its close box while a modal dialog blocks it, or
// a main window's, also one clicked before the progress shows, closes it
// once the work is given up) and the end of the
// event loops (the program's end:
// its SIGTERM ends every loop running) give the work up: its waits for
// pictures end at once (PictureHelper::TGivingUp: the picture's helper is
// freed), the work ends soon after (the writers throw EWritingGivenUp), and
// what it made is not to be used. Nothing the work does may touch widgets
// or what the GUI thread changes meanwhile.

#include "platform/richtext/RVPictureOut.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QProgressDialog;
class QWidget;
class TRVDocument;

class TWaitingWork {
public:
    // What the work tells of its progress (any thread): steps done of all;
    // no total shows the dialog busy.
    struct TProgress {
        std::atomic<int> Done = 0;
        std::atomic<int> Total = 0;
    };
    using TWork = std::function<void(TProgress& progress)>;

    // What a close of the window (or a main window's close box) does while
    // the work runs: give it up (what it makes is thrown away anyway), or,
    // for work that stores what the user made, let it finish first, then
    // carry the close out; Cancel then gives the close up with the work,
    // and the user is back where the work started, nothing lost.
    enum class TOnClose { GiveUp, FinishFirst };

    // The dialog shows over the window (none: the active one) with the
    // label (empty: "rc_pictures_waiting").
    explicit TWaitingWork(QWidget* window, const QString& label = QString(), TOnClose onClose = TOnClose::GiveUp);
    ~TWaitingWork();
    TWaitingWork(const TWaitingWork&) = delete;
    TWaitingWork& operator=(const TWaitingWork&) = delete;

    // Runs the work on its thread until it ends; false when it was given up
    // (now, or in an earlier run of this object: the runs after one given up
    // are given up at once, the work not started). The half second counts
    // from the first run; the dialog, once shown, stays for the later runs.
    // An exception of the work (not given up) is thrown here.
    bool Run(const TWork& work);
    bool GivenUp() const { return FGivenUp; }

    // How long the work runs before the dialog shows.
    static constexpr int ShowAfterMs = 500;

private:
    class TWatch;
    void ShowDialog();

    QPointer<QWidget> FWindow;
    QString FLabel;
    TOnClose FOnClose;
    QElapsedTimer FClock;
    std::unique_ptr<QProgressDialog> FDialog;
    std::unique_ptr<TWatch> FWatch;
    bool FGivenUp = false;
    bool FArrowCursor = false;
};

// The RTF of the document, each picture from outside in it waited for
// behind the work (written from a copy of the document on the work's
// thread: the GUI thread cannot wait for a picture and would write one
// still on its way as a note); a document without such pictures is
// written at once. Its pictures are written for the purpose: stored RTF (a
// module's topics and About, migrated notes) keeps each GIF, BMP and ICO at
// its own pixels, RTF written out (a copy, a drag) at the size it takes.
// False when the work was given up: no RTF.
bool SaveRTFWaiting(TWaitingWork& waiting, const TRVDocument& document, std::string& rtf,
                    RVPictureOut::TPurpose purpose);
