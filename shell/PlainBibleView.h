#pragma once
// The Bible view as the shell hosts it until the full adapter arrives: the
// frame with its Bible tabs over every Bible, showing the chapter of its
// verse in its current Bible. It keeps its verse in its section ("dbv.vi",
// the absolute verse index); its other options are the frame's own.

class TTntCustomIniFile;

// Registers the factory of such views (keeping the other kinds' factories).
void RegisterPlainBibleViewFactory();
