#pragma once

// The window's fonts name "MS Sans Serif"; where that face is missing, map it
// to the system's sans face so the Chinese texts still render.
void installFontFallbacks();
