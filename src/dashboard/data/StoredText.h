#pragma once

#include "store/StoredTime.h"

#include <string_view>

// The store's time text as the dashboard's rows carry it.
namespace StoredText {

// A stored time text read back; the epoch when unreadable.
TimePoint instant(std::string_view storedText);

} // namespace StoredText
