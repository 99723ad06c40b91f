#pragma once

class QLabel;
class QWidget;

// The window's fonts name "MS Sans Serif"; where that face is missing, map it
// to Noto Sans CJK SC where installed, else to the system's sans face, so the
// Chinese texts still render.
void installFontFallbacks();

// The window's fonts that name "MS Sans Serif" name the face standing in for
// it instead (installFontFallbacks()): asked for a face that is missing, Qt
// asks fontconfig for its fallbacks, for each script, before it takes the
// substitute (about 0.5 ms each). Before any text is measured.
void nameStandInFace(QWidget *window);

// Where the window's texts come from Noto Sans CJK SC, its bold texts are drawn
// from the regular face made bold, so that start-up opens one face, not two.
// Before any text is measured.
void drawBoldFromRegularFace(QWidget *window);

// The label's text drawn at the largest pixel size up to its design size at
// which it fits the label's width (a standing-in face can be wider).
void fitTextToWidth(QLabel *label);

// Where "MS Sans Serif" is there but has no Chinese characters (Windows, or
// Wine), the window's fonts get Chinese faces after it: Microsoft YaHei, then
// SimSun where those exist, then the same faces as above.
void addChineseFallbacks(QWidget *window);
