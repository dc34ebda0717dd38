/*
 * Holds the out-of-line definition of TObject's destructor, which does nothing extra.
 */
#include "foundation/TObject.h"

TObject::~TObject() = default;
