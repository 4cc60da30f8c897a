#pragma once
// Input-script events inside a larger JSON document (a recording of a run): read from an array
// field of one of its objects, every problem reported through that document's reader, and
// written back as the same entries.
#include <string_view>

#include "engine/data/json_reader.h"
#include "engine/input/input_script.h"

namespace engine::input {

// The entries of `object`'s array `field`; entries with a problem are left out once reported
// (the reader's finish() then refuses the document).
InputScript readScriptEvents(const data::JsonObject& object, std::string_view field);

data::Json scriptEventsJson(const InputScript& script);
data::Json scriptEntryJson(const ScriptEntry& entry);

}  // namespace engine::input
