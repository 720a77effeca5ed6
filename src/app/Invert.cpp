/*
 * Switches its object off for true and on for false.
 */
#include "app/Invert.h"

#include "platform/GameObject.h"

namespace gf {

void Invert::SetInactive(bool value) { gameObject()->SetActive(!value); }

}  // namespace gf
