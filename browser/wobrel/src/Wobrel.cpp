/*
 * Forwards the client's four calls to the process's one ChannelTable. Reads and writes hold the
 * slot's shared_ptr until they return, so freeing the slot meanwhile cannot unmap it under them.
 */
#include "wobrel/Wobrel.h"

#include "ChannelTable.h"

int Client_GetHandle() { return ChannelTable::Instance().Take(); }

void Client_FreeHandle(unsigned int index) { ChannelTable::Instance().Free(index); }

bool Client_WriteToActiveX(unsigned int index, const char* text) {
  if (text == nullptr) return false;
  std::shared_ptr<ChannelSlot> slot = ChannelTable::Instance().Get(index);
  return slot && slot->Write(text);
}

bool Client_ReadFromActiveX(unsigned int index, char* buffer, unsigned int size, int* length) {
  std::shared_ptr<ChannelSlot> slot = ChannelTable::Instance().Get(index);
  return slot && slot->Read(buffer, size, length);
}
