#pragma once

namespace velmaro::service {

// How a request was answered, for the log and the metrics: from the cache (hit),
// after a provider call (miss), from an older forecast while the provider fails
// (stale), or without a forecast (none).
enum class CacheUse { Hit, Miss, Stale, None };
const char* CacheUseName(CacheUse use);

}  // namespace velmaro::service
