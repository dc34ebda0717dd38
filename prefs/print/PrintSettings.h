#pragma once
// The settings of section "print" shared by the print preview and the page
// setup, and the page header and footer texts.

#include "foundation/program/Settings.h"

#include <QDateTime>
#include <QString>
#include <Qt>

class TTntCustomIniFile;

namespace PrintSettings {

inline const QString Section = QStringLiteral("print");

// The page header and footer: texts with placeholders (see
// ExpandPlaceholders; read and written through ReadText and WriteText) and
// positions (see HorizontalAlignment). The defaults are those of printing;
// the page setup shows its own when nothing is stored.
inline const Config::TString kHeader{Section, "header", QString()};
inline const Config::TString kFooter{Section, "footer", QString()};
inline const Config::TInt kHeaderPos{Section, "header.pos", 1};
inline const Config::TInt kFooterPos{Section, "footer.pos", 1};
inline const QString PageSetupFooter = QStringLiteral("- %p -");
inline constexpr int PageSetupPosition = 0;

// The page, in millimetres; "orientation" true for portrait; Windows paper
// and bin numbers.
inline const Config::TFloat kMarginTop{Section, "margin.top", 20};
inline const Config::TFloat kMarginBottom{Section, "margin.bottom", 20};
inline const Config::TFloat kMarginLeft{Section, "margin.left", 20};
inline const Config::TFloat kMarginRight{Section, "margin.right", 20};
inline const Config::TBool kMarginMirror{Section, "margin.mirror", false};
inline const Config::TBool kOrientation{Section, "orientation", true};
inline const Config::TInt kPaperSize{Section, "paper.size", 0};
inline const Config::TInt kPaperSource{Section, "paper.source", 0};

// The preview window: the text-size slider, the view (0 actual size, 1 fit
// width, 2 fit page).
inline const Config::TInt kZoom{Section, "zoom", 0};
inline const Config::TInt kView{Section, "view", 1};
// Its two tool bars: where they stand, a section each named this prefix and
// the bar's name (the toolbar positions' mode 0, foundation/ui).
inline const QString ToolbarSectionPrefix = QStringLiteral("print.");

// Header and footer texts are written as plain text. Older settings hold
// their UTF-8 bytes read as system-code-page text; such a value (non-ASCII
// characters that are all bytes of the code page and form valid UTF-8) is
// read back as the text it stood for.
QString DecodeStoredText(const QString& stored);
QString ReadText(TTntCustomIniFile& ini, const Config::TString& setting);
QString ReadText(TTntCustomIniFile& ini, const Config::TString& setting, const QString& defaultValue);
void WriteText(TTntCustomIniFile& ini, const Config::TString& setting, const QString& text);

// "%p" page, "%P" page count, "%d" short date, "%t" long time, every
// occurrence, case-sensitive, in that order.
QString ExpandPlaceholders(QString text, int page, int pageCount, const QDateTime& now);
// Stored position: 0 left, 1 centre, anything else right.
Qt::Alignment HorizontalAlignment(int position);

} // namespace PrintSettings
