#pragma once
// "Export Topics": topics of one or several modules written into one Word
// (".docx"), RTF (".rtf") or HTML (".html", ".htm") file, with the topics'
// subjects as headings and the links removed when asked. A new dialog for
// every export, owned by the calling window; it stays open for further
// exports until "Close". The conversion is TopicExport's.

#include "foundation/ui/ovForms.h"
#include "store/TModule.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TFrmExportTopics : public TOVForm {
    Q_OBJECT
public:
    explicit TFrmExportTopics(QWidget* owner = nullptr);
    ~TFrmExportTopics() override;

    // A new dialog owned by the window, prepared and shown modally.
    static void Execute(QWidget* owner, const TModules& modules,
                        const std::vector<std::vector<int>>& topicIds, bool allowAll);
    // Keeps copies of the modules and the chosen topic ids; "Export all
    // topics" only when allowed (else the chosen ones), whose caption counts
    // them.
    void Prepare(const TModules& modules, const std::vector<std::vector<int>>& topicIds, bool allowAll);

    // Asks for the file and writes it.
    void cmdExportClick();

    // Replaceable (tests): the file name asked for (empty: cancelled), and
    // whether Esc was pressed since the last call while the conversion runs
    // (default: the Esc watch of the dialog).
    std::function<QString()> PickFileName;
    std::function<bool()> EscPressed;
    // Replaceable (tests): a topic appended to the document (default: the
    // program's topic loader).
    std::function<bool(TRVDocument& document, TModule& module, int topicId)> LoadTopic;

    QLabel* lblWhich;
    QRadioButton* optSelected;
    QRadioButton* optAll;
    QLabel* lblOptions;
    QCheckBox* chkHeadings;
    QCheckBox* chkRemoveHyperlinks;
    QCheckBox* chkResetHyperlinkStyle;
    QPushButton* cmdExport;
    QPushButton* cmdClose;

private:
    QString AskFileName();
    // Where the save dialog starts: the folder saved into last, else the
    // user's documents folder (else the home folder).
    static QString StartFolder();
    void ExportTo(const QString& fileName);

    TModules FModules;
    std::vector<std::vector<int>> FTopicIds;
};
