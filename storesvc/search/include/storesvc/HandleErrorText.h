// The error text of any handle, for the error-text exports of every family.
#pragma once

namespace storesvc {

class IOperBase;

// The characters of the handle's error text; "" for a class that keeps
// none, so a handle of the wrong family never reads a foreign object.
const char* handleErrorText(IOperBase* handle);

// The error-text export of the families that answer NULL with "": logs the
// handle at level 2 when `logHandle`, and an error line for NULL.
const char* errorTextExport(void* handle, const char* fn, bool logHandle);

}  // namespace storesvc
