// The plugin's two exports; no exception ever reaches the host.
#include "host/handshake.h"

extern "C" bool SKSEPlugin_Query(const drav::HostRecord* host,
                                 drav::PluginDescription* description) {
  try {
    return drav::Query(*host, *description);
  } catch (...) {
    return false;
  }
}

extern "C" bool SKSEPlugin_Load(const drav::HostRecord* host) {
  try {
    return drav::Load(*host);
  } catch (...) {
    return false;
  }
}
