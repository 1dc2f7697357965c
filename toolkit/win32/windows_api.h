// The Windows headers as this backend uses them. Include this first in every file here: it
// removes the A/W macros that would rename members of tk::Toolkit (MessageBox, LoadBitmap).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#undef MessageBox
#undef LoadBitmap
