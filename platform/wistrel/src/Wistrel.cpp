/*
 * Maps numeric box types and nullable text onto the two box classes.
 */
#include "wistrel/Wistrel.h"

#include "wistrel/CBusyBox.h"
#include "wistrel/CInfoBox.h"

int InfoCtrlShow(HWND owner, int type, const char* text) {
  InfoBoxKind kind = type == 2 ? InfoBoxKind::Question : type == 5 ? InfoBoxKind::Warning : InfoBoxKind::Notice;
  return CInfoBox::Run(owner, kind, text ? text : "");
}

CBusyWait::CBusyWait(int, const char* text) : box_(std::make_unique<CBusyBox>(text ? text : "")) {}

// Defined here because unique_ptr needs the complete CBusyBox to delete it.
CBusyWait::~CBusyWait() = default;
