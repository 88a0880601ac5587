// What the object's parts share: the table of objects by number (the
// callbacks' user value), the library callbacks given with every request,
// and the copying of the requests' text fields.
#pragma once

#include <cstdint>
#include <string>

#include "CHollimere.h"
#include "plugin/CallbackUserTable.h"

using HollimereObjects = CallbackUserTable<CHollimere>;

int CascMsgCallBack(int32_t handle, int32_t type, int32_t code, const char* text, int32_t user);
int CascStreamCallBack(int32_t handle, int32_t type, const void* data, int32_t length, int32_t user);

// A fixed-width text field up to its first NUL.
std::string Field(const char* text, size_t size);
// Into a fixed-width field, cut to leave its NUL.
void CopyText(char* field, size_t size, const std::string& text);
