// The folder picker, in the shape the programs call it: SHBrowseForFolderA
// runs a small skinned dialog of our own (form "FolderPicker" of the widget
// skin package) and gives an item list that SHGetPathFromIDListA turns into
// the chosen folder; CoTaskMemFree frees it.
#pragma once

#include "winapi/wintypes.h"

using LPITEMIDLIST = struct ITEMIDLIST_*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST_*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

struct BROWSEINFOA {
  HWND hwndOwner;
  LPITEMIDLIST pidlRoot;   // ignored: the picker starts at the file system root
  LPSTR pszDisplayName;    // MAX_PATH bytes: the chosen folder's own name
  LPCSTR lpszTitle;
  UINT ulFlags;
  void* lpfn;
  LPARAM lParam;
  int iImage;
};

// Null when the picker was cancelled.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);  // path: MAX_PATH bytes
void CoTaskMemFree(void* p);
// Where the picker starts; empty for the current folder.
void ShellFolder_SetStartFolder(const char* folder);

#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA
#define BROWSEINFO BROWSEINFOA
