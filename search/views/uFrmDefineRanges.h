#pragma once
// "Define custom range": the dialog in which the user types any list of
// verse ranges for the Bible search, one or more per line (pieces of a line
// separated by ";"), sees how the program reads each line, and may save the
// list under a name in [Search.Ranges]. Its class methods read and write the
// stored form of a range list ("b.c.v" or "b.c.v-b.c.v" joined by "|"),
// which the search view uses for its own unnamed range ("dsv.user.range").
//
// A name becomes a key of the settings file, so a name that the file could
// not give back as a key ("=", "[", "]", a control character) is refused as
// an empty one is.

#include "foundation/ui/ovForms.h"
#include "foundation/versification/ovConst.h"
#include "search/views/SearchViewsSettings.h"

#include <QString>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TTntCustomIniFile;

class TfrmDefineRanges : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmDefineRanges(QWidget* owner = nullptr);
    ~TfrmDefineRanges() override;

    static inline const QString RangesSection = SearchViewsSettings::RangesSection;

    // --- The stored form -----------------------------------------------------------
    // EConvertError naming the first piece that is no range.
    static TBCVRs ParseRangesText(const QString& text);
    static std::string RangesToText(const TBCVRs& ranges);
    // Empty when the key is missing or empty. A value that does not read is
    // reported ("Failed to read search range from ini file: ...") and the
    // ranges before the fault are kept.
    static TBCVRs ReadNamedRange(TTntCustomIniFile& ini, const Config::TString& setting);
    static void WriteNamedRange(const TBCVRs& ranges, TTntCustomIniFile& ini, const Config::TString& setting);
    // The ranges' display texts (name form 3) joined by "; ", cut with
    // "; ..." once the text is longer than maxLength - 5.
    static QString RangesDisplayText(const TBCVRs& ranges, int maxLength);

    // --- Reading what the user types ---------------------------------------------
    // One line of the text box: its pieces between ";" (a trailing ";"
    // makes no piece) read as typed ranges and appended; false when a piece
    // (an empty one too) does not read, the others appended all the same.
    static bool ReadRangeLine(const QString& line, TBCVRs& ranges);
    // A name that may become a key of [Search.Ranges].
    static bool IsUsableRangeName(const QString& name);

    // --- The dialog --------------------------------------------------------------------
    // Before showing: the saved range of the name (when there is one), or
    // the given ranges unsaved.
    void LoadRange(const QString& name, const TBCVRs& ranges);
    // The name to save under, empty when the range is not to be saved.
    QString GetRangeName() const;
    // The ranges typed, in order, after OK.
    const TBCVRs& ParsedRanges() const { return FParsedRanges; }

    // The handlers (public for the tests).
    void memoRangesChange();
    void chkSaveClick();
    // True when the dialog closes with OK; otherwise it stays open.
    bool cmdOKClick();
    // Asks, then deletes the saved range of the item.
    void DeleteRangeClick(QAction* item);

    QPlainTextEdit* memoRanges;
    QListWidget* lstRanges;
    QCheckBox* chkSave;
    QLineEdit* txtName;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdDelete;
    QMenu* mnuDelete;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillDeleteMenu();
    void SetRangesText(const TBCVRs& ranges);
    void AfterTranslate();

    TBCVRs FParsedRanges;
};
