#pragma once
// Benchmarks over the shared real-world metafiles (SharedFilesBench.cpp),
// registered at start-up from the files found.

#include <QFileInfoList>

namespace SharedFilesBench {

// The folder of the shared files (ORVANTO_METAFILES, else beside the source
// tree).
QString Folder();

// The WMF and EMF files of the folder (none when there is no such folder).
QFileInfoList Files();

// One benchmark per WMF or EMF file of the folder; none, with a line on
// stderr, when there is no such folder.
void Register();

} // namespace SharedFilesBench
