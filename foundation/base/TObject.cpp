/*
 * Anchors the virtual destructor, defined out of line, in one unit.
 */
#include "foundation/base/TObject.h"

TObject::~TObject() = default;
