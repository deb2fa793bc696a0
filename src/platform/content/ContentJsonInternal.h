#pragma once
// Private to the content folder (and tools that write content): the JSON parser behind
// ContentValue. Nothing outside src/platform/content/ and the programs' own .cpp files
// includes this header.
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/content/ContentValue.h"

namespace engine {

// The whole parsed document as a value that keeps it alive.
ContentValue ToContent(std::shared_ptr<const nlohmann::json> document);
// The parser's view of a value (a null one for the null value).
const nlohmann::json& JsonOf(const ContentValue& value);

}  // namespace engine
