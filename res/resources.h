// The program's own resources and window texts, each defined once: the
// program, its Windows resource script (viewer.rc), the table its Linux
// build links in (resources.cpp), the tests, and the scripts that find its
// windows (tools/viewer_texts.sh) all take them from here.
#pragma once

// The window's icon, viewer.ico.
#define VIEWER_ICON_GROUP 105

#ifndef RC_INVOKED
// The window class and title, and the notice shown before the window is
// created: exactly these bytes, blanks included.
inline constexpr char windowClassName[] = "OpenGL";
inline constexpr char windowTitle[] = " soft by Quellmar";
inline constexpr char noticeText[] = " mouse: touch the window image for movement  ";
inline constexpr char noticeCaption[] = " Soft by Quellmar  ";
#endif
