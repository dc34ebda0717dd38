/*
 * Keeps one registered implementation per service in a plain pointer that it does not own. The
 * setters swap the pointer through Exchange; the accessors for study tools, module management and
 * appearance choose on each call between it and a static object that does nothing. The hyperlink
 * dialog has no such fallback.
 */
#include "shell/api/ShellServices.h"

#include "shell/api/MainMessages.h"
#include "store/TModule.h"

namespace {

// Overrides only the pure virtual methods; the rest keep the interface's defaults, so CheckWord,
// for one, accepts every word.
class TNoStudyTools final : public IStudyTools {
public:
    void CreateClipboardMonitor(QWidget*) override {}
    void StartSpellChecker() override {}
    void WaitForSpellDictionaries() override {}
};

class TNoModuleManagement final : public IModuleManagement {
public:
    TInstallHandOver HandOverInstallRequest(TInstanceServer&) override { return TInstallHandOver::None; }
    void RemoveStalePortableRegistration() override {}
    bool IsModuleFileTypeRegistered() override { return false; }
    void RegisterModuleFileTypes(const QString&) override {}
    void MarkRegistrationPortable() override {}
    void UnregisterModuleFileTypes() override {}
    void StartAutoUpdateCheck(QWidget*) override {}
    void SignalUpdateCheckStop() override {}
};

class TNoAppearance final : public IAppearance {
public:
    // Answers the requested name as the selected one, without loading anything.
    QString SelectSkin(const QString& name, const QString&) override { return name; }
};

} // namespace

// Also serves an implementation that does not override it. The post returns before the handler
// runs, even on the GUI thread.
void IModuleManagement::StartUpdateCheckNow(QWidget*) {
    // Failed, asked by the user.
    PostMainMessage(WM_OV_UPDATECHECKRESULT, 0, 1);
}

// Defined here because destroying a std::unique_ptr<TModule> needs the complete type, which the
// header only declares.
std::unique_ptr<TModule> IModuleManagement::CreateUserModule(QWidget*) { return nullptr; }

namespace {

IStudyTools* GStudyTools = nullptr;
IModuleManagement* GModuleManagement = nullptr;
IAppearance* GAppearance = nullptr;

// The slot is taken by reference so that the global itself changes.
template <class T>
T* Exchange(T*& slot, T* value) {
    T* previous = slot;
    slot = value;
    return previous;
}

} // namespace

IStudyTools* SetStudyTools(IStudyTools* tools) { return Exchange(GStudyTools, tools); }
IModuleManagement* SetModuleManagement(IModuleManagement* management) {
    return Exchange(GModuleManagement, management);
}
IAppearance* SetAppearance(IAppearance* appearance) { return Exchange(GAppearance, appearance); }

// A reference already handed out does not follow a later SetStudyTools.
IStudyTools& StudyTools() {
    static TNoStudyTools none;
    return GStudyTools ? *GStudyTools : none;
}

IModuleManagement& ModuleManagement() {
    static TNoModuleManagement none;
    return GModuleManagement ? *GModuleManagement : none;
}

IAppearance& Appearance() {
    static TNoAppearance none;
    return GAppearance ? *GAppearance : none;
}

// --- The hyperlink dialog ---------------------------------------------------------------------

namespace {
IHyperlinkDialog* GHyperlinkDialog = nullptr;
} // namespace

IHyperlinkDialog* SetHyperlinkDialog(IHyperlinkDialog* dialog) { return Exchange(GHyperlinkDialog, dialog); }
// Null until a dialog is registered, so callers must test it.
IHyperlinkDialog* HyperlinkDialog() { return GHyperlinkDialog; }
