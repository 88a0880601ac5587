// Text made safe for an XML or HTML element or a double-quoted attribute.
#pragma once

#include <string>

std::string MarkupEscape(const std::string& text);
