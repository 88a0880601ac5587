/*
 * Finds the last fault text of a handle whose concrete type the caller does not know. The export
 * wrapper turns a null handle into an empty text and passes others to the lookup, which tries the
 * handle classes in turn by dynamic_cast. The pointer returned belongs to the handle and lasts
 * until its errorText changes or the handle is destroyed.
 */
#include "storesvc/HandleErrorText.h"

#include "storesvc/HandleExports.h"
#include "storesvc/envr_passback.h"
#include "storesvc/lock_record.h"
#include "storesvc/manual_record.h"
#include "storesvc/oskelm_passback.h"
#include "storesvc/SearchLog.h"
#include "storesvc/search_record.h"
#include "storesvc/storeservice_manage.h"

namespace storesvc {

const char* handleErrorText(IOperBase* handle) {
  if (auto* h = dynamic_cast<search_record*>(handle)) return h->errorText.c_str();
  if (auto* h = dynamic_cast<lock_record*>(handle)) return h->errorText.c_str();
  if (auto* h = dynamic_cast<storeservice_manage*>(handle)) return h->errorText.c_str();
  if (auto* h = dynamic_cast<envr_passback*>(handle)) return h->errorText.c_str();
  if (auto* h = dynamic_cast<oskelm_passback*>(handle)) return h->errorText.c_str();
  if (auto* h = dynamic_cast<manual_record*>(handle)) return h->errorText.c_str();
  // Reached by a handle class not listed above and by a null pointer, since dynamic_cast of null
  // yields null.
  return "";
}

const char* errorTextExport(void* handle, const char* fn, bool logHandle) {
  return exportGuard("", [&] {
    if (logHandle) HALV_LOG(MIRREL_TRACE, fn, "instance=%p", handle);
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return "";
    }
    return handleErrorText(static_cast<IOperBase*>(handle));
  });
}

}  // namespace storesvc
