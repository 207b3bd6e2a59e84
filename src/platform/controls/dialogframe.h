// The title bar of the platform's own dialogs (message boxes, the input
// box, the setup and choice dialogs): a dialog window with a close button
// only, as the system's dialogs have. Left to Qt's defaults the window
// manager would offer minimise and maximise on them.
#pragma once

class QWidget;

void UseDialogTitleBar(QWidget* dialog);
