/*
 * Checks what a skin's markup may say: attribute names per element, rectangle strings and cursor
 * names. The functions don't call one another and hold no state beyond constant tables built on
 * first use. A bad value is told only through the return value, so the caller decides whether to
 * drop it or report it.
 */
#include "SkinCheck.h"

#include <cstdio>
#include <map>
#include <set>

#include "markup/Markup.h"

namespace {

const std::map<std::string, std::set<std::string>>& Known() {
  static const std::map<std::string, std::set<std::string>> known = {
      {"Form", {"name", "title", "width", "height", "bkcolor", "border"}},
      {"Control",
       {"kind", "name", "rect", "text", "tooltip", "textkey", "font", "color", "bkcolor", "border", "image", "align",
        "wrap", "visible", "enabled", "checked", "group", "maxlen", "digits", "itemheight", "min", "max", "pos",
        "rowheight", "headerheight", "scrollbar", "multiselect", "page", "readonly", "multiline", "cursor"}},
      {"Item", {"text", "data", "id", "enabled"}},
      {"Column", {"title", "width"}},
      {"Template", {"column"}},
      {"Font", {"name", "face", "size", "bold"}},
      {"Color", {"name", "value"}},
      {"Image", {"name", "file", "color", "states", "slice", "kind"}},
      {"Menu", {"name"}},
      {"Separator", {}},
  };
  return known;
}

}  // namespace

std::string SkinUnknownAttribute(const CMarkup& xml, const std::string& tag) {
  auto it = Known().find(tag);
  // An element missing from the table gives "", the same answer as an element with no fault, so
  // this function can't be used to detect unknown elements.
  if (it == Known().end()) return "";
  for (const std::string& name : xml.GetAttribNames()) {
    if (!it->second.count(name)) return name;
  }
  return "";
}

bool SkinParseRect(const std::string& text, RECT* rect) {
  int l = 0, t = 0, r = 0, b = 0;
  char rest = 0;
  // The final %c catches leftovers: "1,2,3,4x" converts five items and is refused, while trailing
  // blanks still leave the count at 4. The caller's rectangle is untouched on failure.
  if (std::sscanf(text.c_str(), " %d , %d , %d , %d %c", &l, &t, &r, &b, &rest) != 4 || r < l || b < t) {
    return false;
  }
  *rect = RECT{l, t, r, b};
  return true;
}

int SkinCursorFromName(const std::string& name) {
  static const std::map<std::string, int> cursors = {
      {"ibeam", 32513}, {"wait", 32514},     {"cross", 32515},    {"sizenwse", 32642}, {"sizenesw", 32643},
      {"sizewe", 32644}, {"sizens", 32645},  {"sizeall", 32646},  {"no", 32648},       {"hand", 32649}};
  auto it = cursors.find(name);
  return it == cursors.end() ? 0 : it->second;
}
