/*
 * Runs one pass of Qt's event processing for the caller.
 */
#include "platform/gui/message_pump.h"

#include <QCoreApplication>

namespace qtm614 {

void processMessages() { QCoreApplication::processEvents(); }

}  // namespace qtm614
