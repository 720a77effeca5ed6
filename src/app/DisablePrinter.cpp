/*
 * Logs the object's name from two lifecycle callbacks and changes nothing else.
 */
#include "app/DisablePrinter.h"

#include <string>

#include "platform/Log.h"

namespace gf {

void BDisablePrinter::OnDisable() { Log::Info(name() + " is being disabled"); }
void BDisablePrinter::OnDestroy() { Log::Info(name() + " is being destroyed"); }

}  // namespace gf
