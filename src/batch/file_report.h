// The report of one file: what the properties window shows of it, as one JSON object.
#pragma once

#include <string>

#include "batch/chunk_json.h"

namespace batch {

// Never throws for a damaged or unreadable file: the object then holds what could be read
// and the warnings that say what is wrong.
Json ReportFile(const std::string& nativePath);

}  // namespace batch
