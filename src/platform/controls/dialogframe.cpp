/*
 * Sets a dialog window's flags so that its title bar offers only a close button.
 */
#include "platform/controls/dialogframe.h"

#include <QWidget>

void UseDialogTitleBar(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
}
