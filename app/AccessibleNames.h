#pragma once

class QWidget;

// Gives the window's controls that show no text of their own (the list, the
// pictures, the footer links) a name and a description for screen readers.
// Buttons and text labels are read by their captions.
void SetAccessibleNames(QWidget *window);
