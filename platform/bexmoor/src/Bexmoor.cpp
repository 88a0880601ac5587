/*
 * Puts the plug-in's plain calls onto CInfoBox and CBusyBox, showing null text as empty; a busy
 * handle is the CBusyBox itself, which lives until HideBusyWait deletes it.
 */
#include "bexmoor/Bexmoor.h"

#include "wistrel/CBusyBox.h"
#include "wistrel/CInfoBox.h"

int InfoCtrlShow(HWND owner, INFO_DIALOG_TYPE type, const char* text) {
  InfoBoxKind kind = type == INFO_DIALOG_QUESTION  ? InfoBoxKind::Question
                     : type == INFO_DIALOG_WARNING ? InfoBoxKind::Warning
                                                   : InfoBoxKind::Notice;
  return CInfoBox::Run(owner, kind, text ? text : "");
}

HBUSYWAIT ShowBusyWait(BUSY_WAIT_TYPE, const char* text) { return new CBusyBox(text ? text : ""); }

void HideBusyWait(HBUSYWAIT handle) { delete static_cast<CBusyBox*>(handle); }
