// The widget skin package the dialogs draw their forms from.
#pragma once

class CSkin;
CSkin* WidgetSkin();
