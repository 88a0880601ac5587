/*
 * Ties a player to one local file and its handle; Start keeps the user value and file name, and
 * Stop closes the file and clears both.
 */
#include "CLocalFile.h"

#include "PlugState.h"

CLocalFile::~CLocalFile() { StopFile(); }

int CLocalFile::Start(DB33_HWND window, const char* fileName, int user) {
  if (fileName == nullptr) {
    SetLastErr(SORRELIN_ERR_NO_LOCAL_NAME);
    QOR_ERROR("wnd == NULL || pFileName == NULL");
    return -1;
  }
  user_ = user;
  fileName_ = fileName;
  SetOwner(handle_, user);
  return StartPlayFile(window, fileName) == 0 ? handle_ : -1;
}

void CLocalFile::Stop() {
  StopFile();
  user_ = 0;
  fileName_.clear();
}
