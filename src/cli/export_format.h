// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export files. JSON, which import and diff read back:
//
//   {"format": "korvane-rules", "version": 1, "units": {"capships": [
//     {"number": 1, "name": "Alder Picket", "file": "capshpsd.dat", "entry": 1,
//      "fields": {"Cost": 120, "Rebel": true, ...}, "words": {"1": 3735928559, "6": 2, ...}}]}}
//
// "number" is the list number; "name", "file" and "entry" are for the reader and, when given,
// must match. "fields" and "words" may list any part of the entry. Numbers may also be given as
// texts the editor accepts ("$1F"). CSV, for spreadsheets, is in csv_format.h.

#include <string>
#include <string_view>

#include "cli/records.h"

namespace kvn::cli {

std::string toJson(const Records& records);
// Throws InputError for text that is no export, or an entry, field or value that is not there or
// not allowed.
Records fromJson(std::string_view text);

}  // namespace kvn::cli
