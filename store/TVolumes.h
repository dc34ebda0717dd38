#pragma once
// How Bible volumes are held: by shared ownership, so that a volume the
// volume manager replaces (a reload) or drops stays whole for whoever still
// holds it (a view, a drag, a search on its own thread). TVolumes is a list
// of volumes in an order its maker chose; it may hold a volume twice.

#include <memory>
#include <vector>

class TVolume;

using TVolumePtr = std::shared_ptr<TVolume>;
using TVolumes = std::vector<TVolumePtr>;
