// The message boxes of the picture list and the upload manager. Tests and
// hosts without a screen replace the box by a hook that receives the text.
#pragma once

#include <functional>
#include <string>

// Shows the GBK text in the client's modal message box, or hands it to the
// hook when one is set.
void ShowPicturesNotice(const std::string& text);
void SetPicturesNoticeHook(std::function<void(const std::string&)> hook);
