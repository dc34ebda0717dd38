#pragma once
// For the targets whose readers need widgets: a QApplication on the
// offscreen platform for the whole run, with what InitGuiApplication sets.

namespace Fuzz {

void InitWidgetApplication();

} // namespace Fuzz
