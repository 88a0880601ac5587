// What the main dialog asks of the application object, and the process-wide
// mode values the application sets at start-up.
#pragma once

#include <string>

class IMainUIApp {
 public:
  virtual ~IMainUIApp() = default;
  // The decoded launch command line of this process.
  virtual std::string GetAppCmdLine() const = 0;
  // Records this process and its main window in the instance shared memory.
  virtual int SaveProcessInfo() = 0;
  virtual int GetMultiMini() const = 0;
  virtual void SetMultiMini(int multiMini) = 0;
  // "/"-separated, ending in "/".
  virtual std::string GetAppFolder() const = 0;
};

IMainUIApp* GetMainUIApp();
void SetMainUIApp(IMainUIApp* app);

// 1 when the program runs inside the player-container control.
int GetEmbeddedMode();
void SetEmbeddedMode(int embedded);
// 1 when the program runs the compact player, whether the launch request
// asked for it or the compact-player setting chose it.
int GetCompactMode();
void SetCompactMode(int compact);
