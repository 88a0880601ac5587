// The result document inside the single-sign-on service's answers:
//   <table><head><result result_code="0"/></head><rows><row st="..."/></rows></table>
// with `table` optional.
#pragma once

#include <string>
#include <vector>

namespace pellwick {

// Reads the attributes `names` of the document's row into `values` (in the
// same order). False when a head is there and its result is missing or not
// "0", when rows are there without a row, or when any value is empty. A
// document without head is read without a result code.
bool parseSsoResultXml(const std::string& doc, const std::vector<const char*>& names,
                       std::vector<std::string>& values);

}  // namespace pellwick
