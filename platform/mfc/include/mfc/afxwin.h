// The MFC classes in one include, as the calling code expects them.
#pragma once

#include "mfc/CDC.h"
#include "mfc/CDialog.h"
#include "mfc/CMap.h"
#include "mfc/CMapWordToPtr.h"
#include "mfc/CPaintDC.h"
#include "mfc/CString.h"
#include "mfc/CStringList.h"
#include "mfc/CTime.h"
#include "mfc/CWinAppEx.h"
#include "mfc/CWnd.h"
