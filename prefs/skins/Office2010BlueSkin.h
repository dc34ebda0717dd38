#pragma once
// The program's own skin "Office 2010 Blue": a light-blue look with amber hot
// and pressed items, and the program's default skin.

#include "prefs/skins/SkinOptions.h"

class TSpTBXOffice2010BlueSkin : public TSpTBXOffice2007Skin {
public:
    static inline const QString Name = QStringLiteral("Office 2010 Blue");

protected:
    void FillOptions() override;
    void FillColors() override;
};
