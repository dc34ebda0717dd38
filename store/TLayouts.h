#pragma once
// Saved window layouts: the arrangement of the main window's views and
// panels under a name, as an opaque text that the main window writes and
// reads. The user's own live in "my.lyts.ovm", the predefined ones in the
// read-only "default.layouts.ovm"; the table is always "layouts".

#include "store/TSQLTable.h"

class TLayouts : public TSQLTable {
public:
    TLayouts(const QString& path, TSharedConnection connection, const std::string& tableName, bool ownsConnection,
             const QString& description);

    int GetFileType() const override { return LayoutsFileType; }
    void CreateTable() override;

    // Appends every layout's name with its id, in the order the file gives.
    void GetLayoutList(TNamedIds& layouts);
    void RenameLayout(int id, const QString& name);
    void DeleteLayout(int id);
    // Answers the new layout's id.
    int AddLayout(const QString& name, const QString& data, bool isDefault);
    // Empty when there is no such layout.
    QString GetLayoutData(int id);
    void SetLayoutData(int id, const QString& data);
};
