/*
 * Offers the shell's folder browsing calls on top of CFolderPickerWnd. SHBrowseForFolderA runs the
 * picker and returns a heap item list, SHGetPathFromIDListA copies the path out of it, and the
 * caller releases it with CoTaskMemFree. The start folder is process-wide state, set beforehand
 * through ShellFolder_SetStartFolder.
 */
#include "mfc/ShellFolder.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "CFolderPickerWnd.h"
#include "codepage/codepage.h"

namespace {
std::mutex g_mutex;
std::string g_start;
}  // namespace

// The item list is a heap copy of the chosen folder (GBK, zero-terminated).
struct ITEMIDLIST_ {
  char path[MAX_PATH];
};

void ShellFolder_SetStartFolder(const char* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_start = folder ? NormalisePath(folder) : "";
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
  if (info == nullptr) return nullptr;
  std::string start;
  {
    // The lock covers only the copy; holding it through ShowModal would block
    // ShellFolder_SetStartFolder for as long as the picker is open.
    std::lock_guard<std::mutex> lock(g_mutex);
    start = g_start;
  }
  if (!IsFolder(start)) start = CurrentFolder();
  CFolderPickerWnd picker(info->lpszTitle ? info->lpszTitle : "", start);
  RECT r{0, 0, 420, 360};
  if (picker.Create(info->hwndOwner, "", WS_POPUP, 0, r) == 0) return nullptr;
  picker.CenterWindow();
  int code = picker.ShowModal();
  picker.DestroyWindow();
  std::string chosen = codepage::Utf8ToGbk(picker.Chosen());
  // A path of MAX_PATH bytes or more is refused, as the array also needs room for the terminating
  // zero.
  if (code != IDOK || chosen.empty() || chosen.size() >= MAX_PATH) return nullptr;
  // calloc zeroes the array, so the memcpy below needs no terminator of its own; CoTaskMemFree
  // releases the block with the matching free.
  auto* list = static_cast<ITEMIDLIST_*>(std::calloc(1, sizeof(ITEMIDLIST_)));
  if (list == nullptr) return nullptr;
  std::memcpy(list->path, chosen.c_str(), chosen.size());
  if (info->pszDisplayName) {
    size_t slash = chosen.rfind('/');
    // The display name is the last part alone: "/video/clips" gives "clips".
    codepage::CopyField(info->pszDisplayName, MAX_PATH, chosen.c_str() + (slash == std::string::npos ? 0 : slash + 1));
  }
  return list;
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path) {
  if (list == nullptr || path == nullptr) return FALSE;
  // Copies the whole array whatever the length of the text, so path must have room for MAX_PATH
  // bytes.
  std::memcpy(path, list->path, MAX_PATH);
  return TRUE;
}

void CoTaskMemFree(void* p) { std::free(p); }
