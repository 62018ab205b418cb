// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the JSON files that korvane-rules takes from outside (exports and mods) into a document,
// refusing what the JSON library would take quietly or report in its own words.

#include <nlohmann/json.hpp>
#include <string_view>

namespace kvn::cli {

using Json = nlohmann::ordered_json;

// Throws InputError for text that is no JSON, a key given twice in one object (the last would
// win), nesting deeper than `maxDepth`, and a number beyond what a double holds.
Json readJson(std::string_view text, int maxDepth);

// A document of one of our formats: an object whose "format" is `format` and "version" is
// `version`. Throws InputError saying it is no `what` ("export"), or of another version.
Json readOurJson(std::string_view text, int maxDepth, std::string_view format, int version,
                 std::string_view what);

// A number, a flag or a text, as the text the editor's parser reads.
std::string textOf(const Json& value);
// The member `key` of an object, or InputError "<where>: no "<key>"".
const Json& member(const Json& object, std::string_view key, std::string_view where);
void requireObject(const Json& value, std::string_view where);

}  // namespace kvn::cli
