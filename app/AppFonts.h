#pragma once

class QWidget;

// The window's fonts name "MS Sans Serif"; where that face is missing, map it
// to Noto Sans CJK SC where installed, else to the system's sans face, so the
// Chinese texts still render.
void installFontFallbacks();

// Where the window's texts come from Noto Sans CJK SC, its bold texts are drawn
// from the regular face made bold, so that start-up opens one face, not two.
// Before any text is measured.
void drawBoldFromRegularFace(QWidget *window);

// Where "MS Sans Serif" is there but has no Chinese characters (Windows, or
// Wine), the window's fonts get Chinese faces after it: Microsoft YaHei, then
// SimSun where those exist, then the same faces as above.
void addChineseFallbacks(QWidget *window);
