#pragma once

class QWidget;

// Gives the list, the pictures and the footer links a name and a description
// for screen readers; a link's name includes the text it shows. Buttons and
// plain labels are read by their captions.
void setAccessibleNames(QWidget *window);
