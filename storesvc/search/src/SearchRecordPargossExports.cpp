// Record-search exports that search through the access gateway.
#include <initializer_list>

#include "halvoring.h"
#include "storesvc/HandleExports.h"
#include "storesvc/search_record.h"
#include "winapi/exports.h"

using namespace storesvc;

namespace {

// Turns a handle into its object; a null one is logged and comes back as nullptr, which the frames
// below answer with 2. The cast is static, so nothing here notices a handle that belongs to
// another family.
search_record* recordHandle(void* handle, const char* fn) {
  if (handle == nullptr) {
    HALV_LOG_ERR(fn, 2, "input instance == NULL, should SearchRecord_CreateInstance first");
    return nullptr;
  }
  return static_cast<search_record*>(handleOf(handle));
}

// Logs and answers in one step, so a frame can return the result directly; -3 is the code for a
// refused argument in all of these exports.
int32_t inputError(const char* fn) {
  HALV_LOG_ERR(fn, -3, "input param error");
  return -3;
}

// Codes the export passes on; every other failure becomes -1.
int32_t fold(int r, const char* fn, std::initializer_list<int> kept) {
  // The log line gets the code as the operation gave it, before folding. With kept {-3, -5}, a -6
  // is logged as -6 but returned as -1; with {-3, -5, -6} it is returned as -6.
  if (r == 0) return 0;
  HALV_LOG_ERR(fn, r, "%s fail, ret=%d", fn, r);
  for (int k : kept) {
    if (r == k) return r;
  }
  return -1;
}

// Frame for the exports whose answer is a text. The operation fills the handle's resultText, and
// the caller gets a pointer into that string instead of a copy. The pointer holds only until
// resultText changes or the handle is destroyed, so a caller must copy the text before the next
// text call on the same handle. On failure *queryResult is left as it was.
template <class Op>
int32_t textAnswer(void* handle, const char* fn, const char** queryResult, std::initializer_list<int> kept, Op op) {
  return exportGuard(-1, [&]() -> int32_t {
    search_record* h = recordHandle(handle, fn);
    if (h == nullptr) return 2;
    if (queryResult == nullptr) return inputError(fn);
    // Emptied before the operation runs, so that no text of an earlier call is left when this one
    // fails. Pointers handed out earlier for this handle end here.
    h->resultText.clear();
    const int32_t r = fold(op(*h), fn, kept);
    // Only a folded 0 hands the text over, and fold gives 0 for nothing but an operation result of
    // 0.
    if (r == 0) *queryResult = h->resultText.c_str();
    return r;
  });
}

// Frame for the exports that give their results through their own out parameters or have none. It
// tests the handle alone; all other arguments are for `op` to judge. resultText is not emptied
// here.
template <class Op>
int32_t plain(void* handle, const char* fn, std::initializer_list<int> kept, Op op) {
  return exportGuard(-1, [&]() -> int32_t {
    search_record* h = recordHandle(handle, fn);
    if (h == nullptr) return 2;
    return fold(op(*h), fn, kept);
  });
}

// Next chunk: 0 hands the chunk over; 2001 and 2002 are the search's states.
template <class Op>
int32_t nextChunk(void* handle, const char* fn, int32_t search, const char** queryResult, Op op) {
  return exportGuard(-1, [&]() -> int32_t {
    search_record* h = recordHandle(handle, fn);
    if (h == nullptr) return 2;
    // Search numbers start at 0, so only negative ones are refused, before the operation is asked.
    if (search < 0 || queryResult == nullptr) return inputError(fn);
    h->resultText.clear();
    const int r = op(*h, search);
    // Both states must leave before fold: they are in no kept list, so fold would log them as
    // failures and turn them into -1. In either case *queryResult is not written, and the caller
    // has no chunk to read.
    if (r == 2002) return r;
    if (r == 2001) {
      HALV_LOG(MIRREL_TRACE, fn, "%s Finish Get All ", fn);
      return r;
    }
    // What is left is 0 or a real failure. A 0 gives the chunk, -3 and -5 pass, and a -6 ends as
    // -1.
    const int32_t folded = fold(r, fn, {-3, -5});
    if (folded == 0) *queryResult = h->resultText.c_str();
    return folded;
  });
}

}  // namespace

KAVREL_API int32_t SearchRecord_SmartSearchXmlByPargoss(void* handle, const char* queryXml,
                                                        const char* pargossServerInfoXml, const char** queryResult) {
  const char* fn = "SearchRecord_SmartSearchXmlByPargoss";
  return textAnswer(handle, fn, queryResult, {-3, -5}, [&](search_record& h) {
    // This -3 goes back through fold, so it is logged under the export's name and passes because
    // -3 is in the kept list.
    if (queryXml == nullptr || pargossServerInfoXml == nullptr) return -3;
    return h.QuerySmartSearchXmlByPargoss(queryXml, pargossServerInfoXml, h.resultText);
  });
}

KAVREL_API int32_t SearchRecord_QuerySmartEventXmlByPargoss(void* handle, const char* queryXml,
                                                            const char* pargossServerInfoXml,
                                                            const char** queryResult) {
  const char* fn = "SearchRecord_QuerySmartEventXmlByPargoss";
  // Only -3 is kept here: a -5 from the operation reaches the caller as -1, unlike in
  // SearchRecord_SmartSearchXmlByPargoss.
  return textAnswer(handle, fn, queryResult, {-3}, [&](search_record& h) {
    if (queryXml == nullptr || pargossServerInfoXml == nullptr) return -3;
    return h.QuerySmartEventXmlByPargoss(queryXml, pargossServerInfoXml, h.resultText);
  });
}

KAVREL_API int32_t SearchRecord_DetectImageByPargoss(void* handle, const void* pImageDetectPara,
                                                     const char* pargossServerInfoXml, void* pImageDetectResult,
                                                     const char** queryResult) {
  const char* fn = "SearchRecord_DetectImageByPargoss";
  return textAnswer(handle, fn, queryResult, {-3, -5, -6}, [&](search_record& h) {
    // The pointers go on as they came, with no null test at this level; only the handle and
    // queryResult have been checked by the frame. Of the text exports here, this one alone also
    // keeps -6.
    return h.DetectImageByPargoss(h.resultText, pImageDetectPara, pargossServerInfoXml, pImageDetectResult);
  });
}

KAVREL_API int32_t SearchRecord_SmartSearchPictureByPargoss(void* handle, const char* pSearchParaXml, int32_t value1,
                                                            int32_t value2, const char* pargossServerInfoXml,
                                                            int32_t* picSmartSearchHandle) {
  const char* fn = "SearchRecord_SmartSearchPictureByPargoss";
  return plain(handle, fn, {-3, -5}, [&](search_record& h) {
    // The operation takes the gateway text first and the search text second, the reverse of the
    // export's own order. Both are const char* here, so take care when moving them.
    return h.SmartSearchPictureByPargoss(pargossServerInfoXml, pSearchParaXml, value1, value2, picSmartSearchHandle);
  });
}

// One step of the loop over a picture search: call again while the answer is 0, and stop at 2001.
// Each chunk sits in resultText and is gone at the next call, so it has to be used or copied
// first.
KAVREL_API int32_t SearchRecord_FindNextSmartPictureByPargoss(void* handle, int32_t picSmartSearchHandle,
                                                              const char** queryResult) {
  return nextChunk(handle, "SearchRecord_FindNextSmartPictureByPargoss", picSmartSearchHandle, queryResult,
                   [](search_record& h, int s) { return h.FindNextSmartPictureByPargoss(h.resultText, s); });
}

KAVREL_API int32_t SearchRecord_CloseSmartSearchPictureByPargoss(void* handle, int32_t picSmartSearchHandle) {
  const char* fn = "SearchRecord_CloseSmartSearchPictureByPargoss";
  return plain(handle, fn, {-3, -5}, [&](search_record& h) {
    // A negative number never reaches the operation; -1 gives -3, while 0 is a valid number and is
    // passed on.
    return picSmartSearchHandle < 0 ? -3 : h.CloseSmartSearchPictureByPargoss(picSmartSearchHandle);
  });
}

KAVREL_API int32_t SearchRecord_GetPictureByNameByPargoss(void* handle, const char* pGetPictureParaXml,
                                                          const char* pargossServerInfoXml, char* pImgBuffer,
                                                          int32_t bufferSize, int32_t* pSizeReturned) {
  const char* fn = "SearchRecord_GetPictureByNameByPargoss";
  return plain(handle, fn, {-3, -5, -6}, [&](search_record& h) {
    // The buffer, its size and the size pointer are handed on unchecked. This export does not
    // touch resultText, so a text pointer from an earlier call is not ended by the frame.
    return h.GetPictureByNameByPargoss(pGetPictureParaXml, pargossServerInfoXml, pImgBuffer, bufferSize,
                                       pSizeReturned);
  });
}

KAVREL_API int32_t SearchRecord_FindTrafficDataByPargoss(void* handle, const char* pSearchParaBuffer,
                                                         const char* pargossServerInfoXml,
                                                         int32_t* trafficDataSearchHandle) {
  const char* fn = "SearchRecord_FindTrafficDataByPargoss";
  return plain(handle, fn, {-3, -5, -6}, [&](search_record& h) {
    // Gateway text before search text again, reversed against the export's parameters.
    return h.FindTrafficDataByPargoss(pargossServerInfoXml, pSearchParaBuffer, trafficDataSearchHandle);
  });
}

// Same loop as for pictures: a search with two chunks answers 0, 0 and then 2001. The frame does
// not close the search at 2001; that is left to the close export.
KAVREL_API int32_t SearchRecord_FindNextTrafficDataByPargoss(void* handle, int32_t trafficDataSearchHandle,
                                                             const char** queryResult) {
  return nextChunk(handle, "SearchRecord_FindNextTrafficDataByPargoss", trafficDataSearchHandle, queryResult,
                   [](search_record& h, int s) { return h.FindNextTrafficDataByPargoss(h.resultText, s); });
}

KAVREL_API int32_t SearchRecord_CloseFindTrafficDataByPargoss(void* handle, int32_t trafficDataSearchHandle) {
  const char* fn = "SearchRecord_CloseFindTrafficDataByPargoss";
  return plain(handle, fn, {-3, -5, -6}, [&](search_record& h) {
    // Here a -6 passes to the caller, while the close export of the picture search turns it into
    // -1.
    return trafficDataSearchHandle < 0 ? -3 : h.CloseFindTrafficDataByPargoss(trafficDataSearchHandle);
  });
}

KAVREL_API int32_t SearchRecord_FindTrafficFlowByPargoss(void* handle, const char* pSearchParaBuffer,
                                                         const char* pargossServerInfoXml, int32_t* trafficFlowHandle) {
  const char* fn = "SearchRecord_FindTrafficFlowByPargoss";
  return plain(handle, fn, {-3, -5, -6}, [&](search_record& h) {
    return h.FindTrafficFlowByPargoss(pargossServerInfoXml, pSearchParaBuffer, trafficFlowHandle);
  });
}

// Traffic flow and traffic data chunks share the one resultText of the handle. When two searches
// are read in turn, each call ends the chunk text of the other.
KAVREL_API int32_t SearchRecord_FindNextTrafficFlowByPargoss(void* handle, int32_t trafficFlowHandle,
                                                             const char** queryResult) {
  return nextChunk(handle, "SearchRecord_FindNextTrafficFlowByPargoss", trafficFlowHandle, queryResult,
                   [](search_record& h, int s) { return h.FindNextTrafficFlowByPargoss(h.resultText, s); });
}

KAVREL_API int32_t SearchRecord_CloseFindTrafficFlowByPargoss(void* handle, int32_t trafficFlowHandle) {
  const char* fn = "SearchRecord_CloseFindTrafficFlowByPargoss";
  return plain(handle, fn, {-3, -5, -6}, [&](search_record& h) {
    // The same refusal as in the other close exports: a negative number gives -3 without a call.
    return trafficFlowHandle < 0 ? -3 : h.CloseFindTrafficFlowByPargoss(trafficFlowHandle);
  });
}
