#pragma once
// TfrmFetchWait: the wait window of the download window's text downloads
// (the repository list, a catalogue). The transfer runs on the HTTP
// component's thread while the window shows its message and a Cancel
// button (Esc and the close box cancel too); the program's events keep
// running, so every window paints, but the wait window is modal: nothing
// else can be started meanwhile. A download ends at its bounds (size, whole
// time) like any failed one.
//
// The bounds come from the settings of section "DownloadModules"
// (DownloadSettings.h): FetchBounds reads them; a value of 0 or less there
// gives the declared default.

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class THTTPGet;
class TTntCustomIniFile;

struct TFetchBounds {
    // Bytes; 0 for none.
    int64_t MaxBytes = 0;
    // The whole transfer; 0 for none.
    std::chrono::milliseconds TotalTimeout{0};
};

enum class TFetchKind { Catalogue, Description };

namespace DownloadModules {
TFetchBounds FetchBounds(TTntCustomIniFile& settings, TFetchKind kind);
// Puts the bounds on the component's next transfers.
void ApplyFetchBounds(THTTPGet& http, const TFetchBounds& bounds);
// The most modules, packages and package members a catalogue may list.
int CatalogueMaxEntries(TTntCustomIniFile& settings);
} // namespace DownloadModules

struct TFetchResult {
    // Empty unless the transfer succeeded.
    std::string Body;
    bool Cancelled = false;
    // What went wrong (for the debug log); empty on success or a cancel.
    QString Error;
    // The body was larger than the bound allows.
    bool TooLarge = false;
};

class TfrmFetchWait : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFetchWait(QWidget* owner, const QString& message);
    ~TfrmFetchWait() override;

    // Fetches the address as text; returns when the transfer ended or the
    // user cancelled it. A cancelled transfer is left to end on its own
    // thread (its component goes then), so the window closes at once.
    TFetchResult Fetch(const std::string& address, const TFetchBounds& bounds,
                       const QString& certificateAuthorities);

    QLabel* lblWait;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
