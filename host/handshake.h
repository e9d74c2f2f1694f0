// The host hand-shake: what Query and Load do, in order.
#pragma once

#include "host/host_records.h"

namespace drav {

bool IsKnownGameVersion(std::uint32_t gameVersion);

bool Query(const HostRecord& host, PluginDescription& description);
bool Load(const HostRecord& host);

}  // namespace drav
