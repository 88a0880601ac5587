// The common controls' classes, as the calling code expects them.
#pragma once

#include "mfc/CListCtrl.h"
