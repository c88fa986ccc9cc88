#pragma once
// Autoscroll timers of the picture editors: posts the client a mouse move at the live cursor,
// with the live buttons and Shift/Ctrl, so a drag held still keeps scrolling.
class QWidget;

void PostLiveMouseMove(QWidget* client);
