/*
 * Ties a message to the client by process: the sender's id must own the titled window, and its
 * /proc folder must belong to this user.
 */
#include "ClientWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Gbk.h"
#include "winapi/winuser.h"

HWND FindClientWindow() { return FindWindowA(nullptr, Gbk(u8"平台播放器").c_str()); }

bool SenderIsClient() {
  const DWORD sender = GetMessageSenderProcessId();
  HWND client = FindClientWindow();
  // Otherwise an unknown sender, 0, could equal an owner left at 0.
  if (sender == 0 || client == 0) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(client, &owner);
  if (owner != sender) return false;
  struct stat info {};
  const std::string proc = "/proc/" + std::to_string(sender);
  return stat(proc.c_str(), &info) == 0 && info.st_uid == getuid();
}
