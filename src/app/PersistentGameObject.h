#pragma once
// BPersistentGameObject: keeps the first copy of a named object alive through scene loads and
// removes the copies that later scenes bring with them.
//
// Awake counts the live BPersistentGameObject components whose object bears this object's name.
// Alone (the count is exactly 1, itself), it becomes the primary copy and its object is kept
// through scene loads. Start (the object's first activation) destroys the object of a copy that
// is not primary. Objects made from a template are named "<template>(Clone)", so a template
// instantiated once per scene load keeps only its first instance.
#include "platform/Component.h"

namespace gf {

class BPersistentGameObject : public Component {
public:
    // Set in Awake when this is the only copy of its name; false until then.
    bool isPrimary = false;

    void Awake() override;
    void Start() override;
};

}  // namespace gf
